// The personnel query's conditions: each fragment begins with " and ", is left out when its
// box is empty or its date pair not ticked, and carries typed values quoted.
#pragma once

#include <QDate>
#include <QString>

#include <optional>
#include <utility>

namespace arnolt {

using DatePair = std::optional<std::pair<QDate, QDate>>;

struct PersonnelQuery
{
    QString empNo, empId, deptId, rank, post, empType, sex, status, name, identity;
    DatePair hired, passed, probation, contract, left, born;
    QString residence, marital, education, political;
};

QString personnelConditions(const PersonnelQuery &q);
QString personnelSql(const PersonnelQuery &q);

} // namespace arnolt
