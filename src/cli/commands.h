// SPDX-License-Identifier: GPL-3.0-or-later
// The subcommands of glimmerly-cli; each lives in its own file.
#pragma once

#include <string>
#include <vector>

namespace glimmerly::cli {

int RunInfo(const std::vector<std::string>& args);
int RunTile(const std::vector<std::string>& args);
int RunCenter(const std::vector<std::string>& args);
int RunReduce(const std::vector<std::string>& args);
int RunMerge(const std::vector<std::string>& args);
int RunGenerate(const std::vector<std::string>& args);
// generate's help, from the generator's own defaults, ranges and names.
std::string GenerateHelp();
int RunInstall(const std::vector<std::string>& args);
int RunUninstall(const std::vector<std::string>& args);
int RunAnimate(const std::vector<std::string>& args);
int RunFrame(const std::vector<std::string>& args);
int RunImport(const std::vector<std::string>& args);
int RunThumbnail(const std::vector<std::string>& args);
int RunClassic(const std::vector<std::string>& args);
// classic's help, from the band's and the generator's own ranges.
std::string ClassicHelp();
int RunPlymouth(const std::vector<std::string>& args);

}  // namespace glimmerly::cli
