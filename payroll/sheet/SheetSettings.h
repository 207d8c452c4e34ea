// What the pay sheet remembers between sessions in the user's run information (section
// "TFmWage"): the width of the department tree and the number of frozen columns.
#pragma once

#include <optional>

class ICommonFunction;

namespace wage {

std::optional<int> savedTreeWidth(ICommonFunction *cf);
void saveTreeWidth(ICommonFunction *cf, int width);
std::optional<int> savedFrozenColumns(ICommonFunction *cf);
void saveFrozenColumns(ICommonFunction *cf, int columns);

} // namespace wage
