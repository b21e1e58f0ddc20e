#include "platform/report/expr.h"

#include <algorithm>

namespace qv::report {

Expr::Expr(const QString& literal) : m_pieces{Piece{Kind::Literal, literal, {}}} {}

Expr::Expr(const char* utf8Literal) : Expr(QString::fromUtf8(utf8Literal)) {}

Expr::Expr(Piece piece) : m_pieces{std::move(piece)} {}

bool Expr::uses(Kind kind) const
{
    return std::any_of(m_pieces.begin(), m_pieces.end(), [kind](const Piece& p) { return p.kind == kind; });
}

Expr& Expr::operator+=(const Expr& other)
{
    m_pieces.insert(m_pieces.end(), other.m_pieces.begin(), other.m_pieces.end());
    return *this;
}

Expr field(const QString& name, const QString& format) { return Expr({Expr::Kind::Field, name, format}); }
Expr var(const QString& name, const QString& format) { return Expr({Expr::Kind::Variable, name, format}); }
Expr sum(const QString& fieldName, const QString& format) { return Expr({Expr::Kind::Sum, fieldName, format}); }
Expr count(const QString& format) { return Expr({Expr::Kind::Count, {}, format}); }
Expr pageNumber() { return Expr({Expr::Kind::Page, {}, {}}); }
Expr totalPages() { return Expr({Expr::Kind::TotalPages, {}, {}}); }
Expr printTime(const QString& format) { return Expr({Expr::Kind::PrintTime, {}, format}); }

}  // namespace qv::report
