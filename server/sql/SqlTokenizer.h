// SqlTokenizer: splits a T-SQL text into tokens, and writes tokens back out as
// SQLite text. Comments and blanks are dropped; a token remembers whether
// blanks preceded it only for error messages. Bracketed and double-quoted
// names become QuotedName tokens (written back double-quoted); N'..' strings
// keep a flag and are written back as plain '..' strings.
#pragma once

#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace zentor::sql {

enum class Tok : std::uint8_t {
    Name,        // identifier or keyword, also #temp and @variable
    QuotedName,  // [name] or "name"; text without the quotes
    String,      // text without quotes, inner '' undone
    Number,      // 12, 1.5, 2e3
    Blob,        // 0x0A0B: text holds the hex digits
    Op,          // punctuation and operators: ( ) , . ; + - * / % = < > <= >= <> != || ...
};

struct Token
{
    Tok kind = Tok::Op;
    QString text;
    bool national = false;  // N'..'
    bool reserved = false;  // a word that ends an expression or a table reference
    int pos = 0;            // offset in the source text

    // Case-insensitive keyword test (only for Name tokens); keywords in lower case.
    template <std::size_t N>
    bool is(const char (&keyword)[N]) const
    {
        return kind == Tok::Name && text.size() == qsizetype(N - 1) && sameWord(keyword, N - 1);
    }
    bool isWord(const char *keyword) const; // the same for a keyword not known at compile time
    template <std::size_t N>
    bool isOp(const char (&op)[N]) const
    {
        if (kind != Tok::Op || text.size() != qsizetype(N - 1))
            return false;
        for (std::size_t i = 0; i + 1 < N; ++i)
            if (text.at(qsizetype(i)).unicode() != char16_t(op[i]))
                return false;
        return true;
    }
    bool isName() const { return kind == Tok::Name || kind == Tok::QuotedName; }
    bool sameWord(const char *keyword, std::size_t n) const;
};

using Tokens = QList<Token>;

// Raises SqlError on an unterminated string, name or comment.
Tokens tokenize(const QString &sql);

// One token as SQLite text: strings quoted with inner quotes doubled, quoted
// names and names that SQLite cannot take bare (#temp) double-quoted.
QString tokenText(const Token &t);

// Tokens [from, to) written with single blanks between them.
QString generate(const Tokens &tokens, int from = 0, int to = -1);

// Whether a blank goes between two tokens when written out (none inside
// "f(a, b)", "t.c", "(x)"), so that unnamed result columns read as written.
bool blankBetween(const Token &prev, const Token &cur);

// Index of the ")" that closes the "(" at index open; -1 when unbalanced.
int matchParen(const Tokens &t, int open, int end);

} // namespace zentor::sql
