// Pinyin of Chinese text in code page 936: full syllables and initials.
#pragma once

#include <QByteArray>
#include <QString>

// One character of one or two bytes to its pinyin (lower case), or an empty text.
QByteArray HzCharToPinyin(const char* p, int len);
// The walks over a byte text: syllables separated by one blank / first letters only.
QByteArray PinyinOfText(const QByteArray& gbk);
QByteArray PinyinInitialsOfText(const QByteArray& gbk);

// What IHzSpell answers: the walks above over the text's code-page-936 bytes, upper-cased.
QString PyOfHz(const QString& s);
QString PyHeadOfHz(const QString& s);

// The syllable list, numbered from 1, and the reading number of a GBK cell (0: no reading).
int PySyllableCount();
QByteArray PySyllable(int number);
int PyCodeOf(unsigned char lead, unsigned char trail);
