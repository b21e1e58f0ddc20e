#pragma once
// The parts of an SQL text that carry no syntax of their own, so that every reader of SQL
// text skips the same ones.

#include <QStringView>

namespace qv::fb {

enum class SqlSpanKind { None, Text, Comment };

struct SqlSpan {
    SqlSpanKind kind = SqlSpanKind::None;
    qsizetype length = 0;
};

// What starts at `at`: a quoted text ('...') or quoted name ("..."), where a doubled quote
// stays inside and an unclosed one runs to the end; a line comment (-- up to, not with, the
// line break) or a block comment (/* */, to the end when unclosed); or nothing (length 0).
SqlSpan sqlSpanAt(QStringView sql, qsizetype at);

}  // namespace qv::fb
