// The pump-type lists of the bill finders and the receivable lists: an empty item, then the
// truck types the company has ("select distinct(ctname) from cartype order by ctname"), so
// what the list offers is what the bills hold. A text already chosen or typed is kept.
#pragma once

class QComboBox;
class TBaseFm;

namespace arnolt {

void fillPumpTypeList(TBaseFm &window, QComboBox *list);

} // namespace arnolt
