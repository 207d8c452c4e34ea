/*
 * Reads the employees that are not system rows (bsys=0) by work number, as number-and-name
 * Persons, and hands them to fillPersonLists; a failed fetch hands over an empty list.
 */
#include "EmployeeLists.h"

#include "BaseFm.h"
#include "PersonChoices.h"

#include "ClientDataSet.h"

namespace arnolt {

void fillEmployeeLists(TBaseFm &window, std::initializer_list<QComboBox *> lists)
{
    QList<keskar::Person> people;
    plat::ClientDataSet rows;
    if (window.FetchData(&rows, QStringLiteral("select empno,empcname from employees where bsys=0 order by empno")))
        for (rows.first(); !rows.eof(); rows.next())
            people << keskar::Person{rows.field(0).asString(), rows.field(1).asString()};
    keskar::fillPersonLists(lists, people);
}

} // namespace arnolt
