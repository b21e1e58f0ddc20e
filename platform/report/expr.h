#pragma once
// The text of a report item: literals and values joined with "+", e.g.
//   "Receita: R$ " + var("vl_totalreceita")      pageNumber() + " de " + totalPages()
//   field("VL_TOTAL", "#,##0.00")                 "Qtde: " + count()
// A sum or count placed in a group footer covers that group, in a section footer the
// section, anywhere else the whole report up to that point.

#include <QString>

#include <vector>

namespace qv::report {

class Expr {
public:
    enum class Kind { Literal, Field, Variable, Sum, Count, Page, TotalPages, PrintTime };
    struct Piece {
        Kind kind = Kind::Literal;
        QString name;    // literal text, field or variable name
        QString format;  // see format.h
    };

    Expr() = default;
    Expr(const QString& literal);
    Expr(const char* utf8Literal);
    explicit Expr(Piece piece);

    const std::vector<Piece>& pieces() const { return m_pieces; }
    bool uses(Kind kind) const;

    Expr& operator+=(const Expr& other);
    friend Expr operator+(Expr a, const Expr& b) { return a += b; }

private:
    std::vector<Piece> m_pieces;
};

// A field of the section's current row.
Expr field(const QString& name, const QString& format = {});
// A named value of the report (Report::setVariable).
Expr var(const QString& name, const QString& format = {});
// Exact sum of a field over the detail rows of the scope, NULL counting as 0.
Expr sum(const QString& fieldName, const QString& format = QStringLiteral("#,##0.00"));
// Number of detail rows of the scope.
Expr count(const QString& format = {});
Expr pageNumber();
Expr totalPages();
// When the report was prepared.
Expr printTime(const QString& format = QStringLiteral("dd/mm/yyyy hh:nn"));

}  // namespace qv::report
