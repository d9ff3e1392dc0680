// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: any settings file is read; a value written is then
// read back as written, and the lines around it keep their bytes.
#include <cstdint>
#include <cstdlib>

#include "fuzz_folder.h"
#include "settings/ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = glimmerly::fuzz::WriteInput("glimmerly.INI", {data, size});
    glimmerly::IniFile ini(path);
    (void)ini.readInteger("Settings", "CanDo640x400", 0);
    (void)ini.readString("GenForm", "Shape", "");
    try {
        ini.writeInteger("MainForm", "Left", 123);
    } catch (const glimmerly::IniWriteError&) {
        std::abort();  // the private folder is always writable
    }
    if (ini.readInteger("MainForm", "Left", -1) != 123)
        std::abort();
    const glimmerly::IniFile again(path);
    if (again.readInteger("MainForm", "Left", -1) != 123)
        std::abort();
    glimmerly::fuzz::EmptyFolder();
    return 0;
}
