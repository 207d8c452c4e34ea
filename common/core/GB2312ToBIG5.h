// GB2312 <-> BIG5 conversion, character by character, through two fixed tables
// (simplified <-> traditional correspondence of the two character sets).
#pragma once

#include <QByteArray>
#include <QString>

// Byte-level conversions. A pair that is a code of the source set is replaced by its table
// entry (two blanks where the cell has no counterpart); every other byte is copied and the
// next byte is tried as the lead of a new pair.
QByteArray GBtoBIG5(const QByteArray& gb);
QByteArray BIG5toGB(const QByteArray& big5);

// The same on texts: the text is taken in code page 936 (resp. BIG5), converted, and read back
// from BIG5 (resp. code page 936), so a simplified text comes back in traditional characters.
QString GBtoBIG5Text(const QString& s);
QString BIG5toGBText(const QString& s);

// Internal steps, exposed for the tests.
bool IsGbCode(unsigned char lead, unsigned char trail);
bool IsBig5Code(unsigned char lead, unsigned char trail);
int GbCodeIndex(const QByteArray& s, qsizetype pos);    // -1 when fewer than two bytes remain
int Big5CodeIndex(const QByteArray& s, qsizetype pos);  // -1 when fewer than two bytes remain
quint16 GbToBig5Entry(int index);
quint16 Big5ToGbEntry(int index);
