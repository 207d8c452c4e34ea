// The words of the coded fields: columns that store a small code the user knows by a word (a
// bill's state, a customer's kind and way of settling). The captions step of the common
// functions gives each such field of a data set it captions the display format of its words
// (plat::codeWordsFormat), so every grid, print and export of the column shows the word,
// whichever window shows it.
#pragma once

#include <QString>

// The code-words display format of table.field (names ignore letter case); empty when the field
// is no coded field.
QString codedFieldWords(const QString& table, const QString& field);

// True for table.field that stores a person by work number (`employees.EmpNo`: a bill's
// salesman and operators, a truck's operators, an upkeep record's operators): the captions step
// shows the person's name there, the way the people lists show it.
bool isPersonField(const QString& table, const QString& field);

// True for table.field that holds a reading (a truck's kilometre count): the captions step
// shows it as the number it is, without money grouping or decimals it does not have, whatever
// format the field dictionary gives it.
bool isReadingField(const QString& table, const QString& field);
