# SPDX-License-Identifier: GPL-3.0-or-later
# Run by ctest once every test is known (tests/order/ is the last test folder):
# the tests that take longest get their seconds under the sanitizers as COST,
# so that a parallel ctest starts them first instead of last. ctest keeps
# its own record after a run, but not for the names with spaces that
# parameterised tests have, and a fresh build has none. A name that is
# no test (renamed, removed) is passed over; a new slow test belongs here.
# Seconds from a sanitizer run on a shared 15-core machine.
set(glimmerly_slow_tests
  "76|diskimage.EveryCall/InterruptedChange.EveryCallKilledLeavesTheImageBeforeOrAfterAndNothingElse/InstallFat32Sigkill  # GetParam() = InstallFat32Sigkill"
  "64|diskimage.EveryCall/InterruptedChange.EveryCallKilledLeavesTheImageBeforeOrAfterAndNothingElse/UninstallFat32Sigkill  # GetParam() = UninstallFat32Sigkill"
  "58|preview.AnimationFrames.EveryIndexOnTheScreenComposesRightForOtherFirstEntries"
  "50|preview.AnimationFrames.AllTwoHundredFiftySixColoursChangingLeaveNoRoomForTransparency"
  "38|cli.ImportMemory.LargePicturesStayWithinTheirBudget"
  "35|diskimage.EveryCall/InterruptedChange.EveryCallKilledLeavesTheImageBeforeOrAfterAndNothingElse/UninstallFat32Sigterm  # GetParam() = UninstallFat32Sigterm"
  "34|generator.OutsideReaders.ImageMagickReadsEveryShape"
  "34|diskimage.EveryCall/InterruptedChange.EveryCallKilledLeavesTheImageBeforeOrAfterAndNothingElse/InstallFat32Sigterm  # GetParam() = InstallFat32Sigterm"
  "33|generator.OutsideReaders.PillowReadsEveryShape"
  "33|diskimage.EveryCall/InterruptedChange.EveryCallKilledLeavesTheImageBeforeOrAfterAndNothingElse/InstallFat16Sigkill  # GetParam() = InstallFat16Sigkill"
  "27|cli.PreviewCli.AnimateOnAFourByThreeMonitorHasTheSameFramesEachEnlarged"
  "26|diskimage.EveryCall/InterruptedChange.EveryCallKilledLeavesTheImageBeforeOrAfterAndNothingElse/InstallFat16Sigint  # GetParam() = InstallFat16Sigint"
  "24|ui.ImportRoute.WindowAndCommandLineDecodeAlike"
  "23|diskimage.EveryCall/InterruptedChange.EveryCallKilledLeavesTheImageBeforeOrAfterAndNothingElse/UninstallFat16Sighup  # GetParam() = UninstallFat16Sighup"
  "22|diskimage.EveryCall/InterruptedChange.EveryCallKilledLeavesTheImageBeforeOrAfterAndNothingElse/UninstallFat16Sigkill  # GetParam() = UninstallFat16Sigkill"
  "19|diskimage.Fields/DamagedBootSector.IsRefusedNamingTheFieldAndNothingIsWritten/Fat32FatSize0  # GetParam() = Fat32FatSize0"
  "18|diskimage.Fields/DamagedBootSector.IsRefusedNamingTheFieldAndNothingIsWritten/Fat32Sectors4096Bytes  # GetParam() = Fat32Sectors4096Bytes"
  "17|diskimage.Fields/DamagedBootSector.IsRefusedNamingTheFieldAndNothingIsWritten/FsInfoPastReserved  # GetParam() = FsInfoPastReserved"
  "17|diskimage.Fields/DamagedBootSector.IsRefusedNamingTheFieldAndNothingIsWritten/FsInfoAt65535  # GetParam() = FsInfoAt65535"
  "17|diskimage.Images/InstallOnImage.LogoArrivesWholeAndNothingElseChanges/Fat32Partition  # GetParam() = Fat32Partition"
  "17|diskimage.Fields/DamagedBootSector.IsRefusedNamingTheFieldAndNothingIsWritten/RootCluster0  # GetParam() = RootCluster0"
  "17|diskimage.Fields/DamagedBootSector.IsRefusedNamingTheFieldAndNothingIsWritten/RootClusterPastTheEnd  # GetParam() = RootClusterPastTheEnd"
  "16|preview.Logos/GifExport.PillowSeesThePictureOfEveryTick/ClrImportant200  # GetParam() = ClrImportant200"
  "16|diskimage.EveryCall/InterruptedChange.EveryCallKilledLeavesTheImageBeforeOrAfterAndNothingElse/InstallFat16Sigterm  # GetParam() = InstallFat16Sigterm"
  "16|preview.Logos/GifExport.PillowSeesThePictureOfEveryTick/BandOfPairedEntries  # GetParam() = BandOfPairedEntries"
  "16|diskimage.EveryCall/InterruptedChange.EveryCallKilledLeavesTheImageBeforeOrAfterAndNothingElse/UninstallFat16Sigterm  # GetParam() = UninstallFat16Sigterm"
  "15|preview.Logos/GifExport.PillowSeesThePictureOfEveryTick/BandThroughBlackEntries  # GetParam() = BandThroughBlackEntries"
  "14|ui.FourByThree.TheSettingSurvivesARestartAndShapesThumbnailPreviewAndExport"
  "14|reduce.PlanReduction.FollowsTheStepsExactlyWhereNoEntryWithoutPixelsIsLive"
  "13|ui.Images/InstallFormRefuses.ShowsTheMessageAndLeavesTheImageAlone/Locked  # GetParam() = Locked"
  "13|ui.ImportRoute.ProgressDialogCancelLeavesThePageAsItWas"
  "12|diskimage.Fields/DamagedBootSector.IsRefusedNamingTheFieldAndNothingIsWritten/Fat16With255Fats  # GetParam() = Fat16With255Fats"
  "11|diskimage.Fields/DamagedBootSector.IsRefusedNamingTheFieldAndNothingIsWritten/AllReservedSectors  # GetParam() = AllReservedSectors"
  "10|preview.AnimationFrames.OnAFourByThreeMonitorTheBandIsCutOutOfTheLargerPicture"
  "10|diskimage.Fields/DamagedBootSector.IsRefusedNamingTheFieldAndNothingIsWritten/TotalSectorsBeyondThePartition  # GetParam() = TotalSectorsBeyondThePartition"
  "10|diskimage.Fields/DamagedBootSector.IsRefusedNamingTheFieldAndNothingIsWritten/Fat16FatSize0  # GetParam() = Fat16FatSize0"
  "10|ui.InstallForm.IntoAQcow2ServesItOnceForTheQuestionAndOnceForTheInstall"
  "10|diskimage.Images/InstallOnImage.LogoArrivesWholeAndNothingElseChanges/FixedVhd  # GetParam() = FixedVhd"
  "9|cli.PreviewCli.FrameOnAFourByThreeMonitorRepeatsEachPixelFiveAcrossAndThreeDown"
  "9|diskimage.Images/InstallOnImage.LogoArrivesWholeAndNothingElseChanges/Fat16Partition  # GetParam() = Fat16Partition"
  "8|import.JpegBackingStore.GivesThePixelsOfTheArraysInMemory"
  "7|generator.RenderPicture.EveryShapeGivesThePixelByPixelBytes"
  "7|diskimage.InstallJournal.IsPlayedBackOnceAndGoes"
  "7|diskimage.RefusedInstall.WrongPartitionAndWrongLogoAreRefusedBeforeAnyWrite"
  "7|ui.frame_placement_openbox"
  "6|reduce.PlanReduction.MapsEveryColorWithPixelsToAKeptColor"
  "6|diskimage.Messages/MtoolsWords.AreReplacedByOurs/StreamcacheAllocation  # GetParam() = StreamcacheAllocation"
  "6|cli.ImportFormats.EachBecomesAPlainBitmapThatOurReaderAndPillowTake"
  "5|generator.GenerateFile.EveryShapeDirectionAndGradientMakesAFinishedBitmap"
  "5|settings.IniFileMemory.TheLargestFileOfEmptyLinesIsReadWithinASmallMultipleOfItsSize"
  "5|diskimage.Formats/RefusedImage.NamesWhatItIsAndLeavesItAlone/NtfsPartition  # GetParam() = NtfsPartition"
  "5|diskimage.Formats/RefusedImage.NamesWhatItIsAndLeavesItAlone/Ext4Partition  # GetParam() = Ext4Partition"
  "5|layers.planted_system_header"
  "4|diskimage.EmulatorImage.EndSignalsMidInstallLeaveNothingMountedOrRunning"
  "4|diskimage.EmulatorImage.InstallKeepsEachFormatsOwnBookkeeping"
)
foreach(entry IN LISTS glimmerly_slow_tests)
  string(FIND "${entry}" "|" bar)
  string(SUBSTRING "${entry}" 0 ${bar} cost)
  math(EXPR start "${bar} + 1")
  string(SUBSTRING "${entry}" ${start} -1 name)
  set_tests_properties("${name}" PROPERTIES COST ${cost})
endforeach()
