#pragma once
// The model designations of each device line, as the maker names them in
// its firmware files and type lines. The update texts list them in their
// title lines, the container views find a device's picture by them.
#include <string>
#include <vector>

namespace devicemodels {

enum class Line { Zelmark, Zelmark2, Dovrinak3, VantorValue, VantorM, VantorL, VantorXL, VantorXXL };

// The designations of one line, in the order the update texts list them.
const std::vector<std::string>& Models(Line line);
// "a / b / c".
std::string ModelList(Line line);

} // namespace devicemodels
