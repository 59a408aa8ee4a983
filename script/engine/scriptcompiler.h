// The compiler of the script language: source lines to a tree of nodes with resolved slots.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "script/engine/scriptnodes.h"

namespace scriptengine {

// Throws Tscripterror (message, row and column from 1) on the first error.
std::shared_ptr<Tprogram> compileprogram(const std::vector<std::string>& source, const TatScripter& host,
                                         bool optionexplicit);

} // namespace scriptengine
