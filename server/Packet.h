// Packet: result sets as data packets, and values as T-SQL literals.
#pragma once

#include "sql/SqlEngine.h"

#include "DataPacket.h"

namespace zentor {

plat::DataPacket toPacket(const ResultSet &rs);
// The same packet straight in its binary form (no cell array in between).
QByteArray toBinaryPacket(const ResultSet &rs);

// A value as a T-SQL literal for a column of the given type: null, numbers as numbers,
// booleans 1/0, date-times as quoted canonical text, binary as 0x..., text quoted with
// inner quotes doubled.
QString sqlLiteral(const plat::Variant &v, ColumnType columnType);

// Quoted string literals of an SQL text replaced by '***', for log lines and error texts
// that could carry a password.
QString maskLiterals(const QString &text);

} // namespace zentor
