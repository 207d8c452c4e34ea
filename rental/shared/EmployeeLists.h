// The employee drop-downs of the rental editors (salesman, operators): the employees who are
// not system rows, by work number, each list item showing the name as every person list does
// (keskar::fillPersonLists).
#pragma once

#include <initializer_list>

class QComboBox;
class TBaseFm;

namespace arnolt {

// Reads the employees once and refills every list with them.
void fillEmployeeLists(TBaseFm &window, std::initializer_list<QComboBox *> lists);

} // namespace arnolt
