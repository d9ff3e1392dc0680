# SPDX-License-Identifier: GPL-3.0-or-later
# Run by ctest once every test is known (tests/order/ is the last test folder):
# the tests that take longest get their seconds under the sanitizers as COST,
# so that a parallel ctest starts them first instead of last. ctest keeps
# its own record after a run, but not for the names with spaces that
# parameterised tests have, and a fresh build has none. A name that is
# no test (renamed, removed) is passed over; a new slow test belongs here.
# Seconds from a sanitizer run (8 tests at a time) on a shared 15-core machine.
set(glimmerly_slow_tests
  "14|cli.ImportMemory/LargePicture.StaysWithinItsBudget/progressive_jpg  # GetParam() = \"progressive.jpg\""
  "12|cli.ImportMemory/LargePicture.StaysWithinItsBudget/big_png  # GetParam() = \"big.png\""
  "10|cli.ImportMemory/LargePicture.StaysWithinItsBudget/baseline_jpg  # GetParam() = \"baseline.jpg\""
  "8|cli.ImportMemory/LargePicture.StaysWithinItsBudget/bomb_png  # GetParam() = \"bomb.png\""
  "18|diskimage.HostileImage.EachIsRefusedWithItsReasonAndNoOtherFileChanges"
  "11|ui.ImportRoute.WindowAndCommandLineDecodeAlike"
  "10|preview.AnimationFrames.EveryIndexOnTheScreenComposesRightForOtherFirstEntries"
  "10|plymouth.plymouthd_shows_theme"
  "10|plymouth.ThemeWriterTest.TheBootImagesRoomLeavesOutTheLargestMultiples"
  "9|generator.OutsideReaders.PillowReadsEveryShape"
  "9|generator.OutsideReaders.ImageMagickReadsEveryShape"
  "8|preview.AnimationFrames.AllTwoHundredFiftySixColoursChangingLeaveNoRoomForTransparency"
  "6|diskimage.EveryCall/InterruptedChange.EveryCallKilledLeavesTheImageBeforeOrAfterAndNothingElse/InstallFat32Sigkill  # GetParam() = InstallFat32Sigkill"
  "6|diskimage.EveryCall/InterruptedChange.EveryCallKilledLeavesTheImageBeforeOrAfterAndNothingElse/InstallFat32Sigterm  # GetParam() = InstallFat32Sigterm"
  "6|import.JpegBackingStore.GivesThePixelsOfTheArraysInMemory"
  "5|diskimage.StaleJournal.IsRefusedOnceAnotherWriterChangedTheImage"
  "5|diskimage.EveryCall/InterruptedChange.EveryCallKilledLeavesTheImageBeforeOrAfterAndNothingElse/UninstallFat32Sigkill  # GetParam() = UninstallFat32Sigkill"
  "5|layers.planted_system_header"
  "5|ui.still_install_openbox"
  "5|diskimage.EveryCall/InterruptedChange.EveryCallKilledLeavesTheImageBeforeOrAfterAndNothingElse/UninstallFat16Sighup  # GetParam() = UninstallFat16Sighup"
  "5|generator.RenderPicture/EveryShape.GivesThePixelByPixelBytesAtEveryColourCountAndWidth/Sine  # GetParam() = 14"
  "5|diskimage.EveryCall/InterruptedChange.EveryCallKilledLeavesTheImageBeforeOrAfterAndNothingElse/UninstallFat16Sigkill  # GetParam() = UninstallFat16Sigkill"
  "5|diskimage.EveryCall/InterruptedChange.EveryCallKilledLeavesTheImageBeforeOrAfterAndNothingElse/UninstallFat32Sigterm  # GetParam() = UninstallFat32Sigterm"
  "5|generator.RenderPicture/EveryShape.GivesThePixelByPixelBytesAtEveryColourCountAndWidth/Spinner  # GetParam() = 15"
  "4|diskimage.EveryCall/InterruptedChange.EveryCallKilledLeavesTheImageBeforeOrAfterAndNothingElse/InstallFat16Sigterm  # GetParam() = InstallFat16Sigterm"
  "4|diskimage.EveryCall/InterruptedChange.EveryCallKilledLeavesTheImageBeforeOrAfterAndNothingElse/InstallFat16Sigint  # GetParam() = InstallFat16Sigint"
  "4|ui.frame_placement_openbox"
  "4|diskimage.EmulatorImage.EndSignalsMidInstallLeaveNothingMountedOrRunning"
  "4|diskimage.EveryCall/InterruptedChange.EveryCallKilledLeavesTheImageBeforeOrAfterAndNothingElse/InstallFat16Sigkill  # GetParam() = InstallFat16Sigkill"
  "4|generator.RenderPicture/EveryShape.GivesThePixelByPixelBytesAtEveryColourCountAndWidth/Spiral  # GetParam() = 16"
  "4|generator.RenderPicture/EveryShape.GivesThePixelByPixelBytesAtEveryColourCountAndWidth/MandelII  # GetParam() = 10"
  "3|generator.RenderPicture/EveryShape.GivesThePixelByPixelBytesAtEveryColourCountAndWidth/Mandelbrot  # GetParam() = 9"
  "3|cli.PreviewCli.AnimateOnAFourByThreeMonitorHasTheSameFramesEachEnlarged"
  "3|diskimage.KilledServers.ThirtyInstallsKilledAtRandomLeaveNoServerAndTheNextInstallSucceeds"
  "3|diskimage.EmulatorImage.InstallKeepsEachFormatsOwnBookkeeping"
  "3|diskimage.EveryCall/InterruptedChange.EveryCallKilledLeavesTheImageBeforeOrAfterAndNothingElse/UninstallFat16Sigterm  # GetParam() = UninstallFat16Sigterm"
  "3|diskimage.Images/InstallOnImage.LogoArrivesWholeAndNothingElseChanges/Fat32Partition  # GetParam() = Fat32Partition"
)
foreach(entry IN LISTS glimmerly_slow_tests)
  string(FIND "${entry}" "|" bar)
  string(SUBSTRING "${entry}" 0 ${bar} cost)
  math(EXPR start "${bar} + 1")
  string(SUBSTRING "${entry}" ${start} -1 name)
  set_tests_properties("${name}" PROPERTIES COST ${cost})
endforeach()
