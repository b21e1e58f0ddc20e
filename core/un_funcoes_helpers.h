#pragma once
// Shared helpers of the utility object: the message boxes every screen answers through,
// document and e-mail checks, and text, number, date and instalment helpers. No widget
// header here: boxes go through the process's message presenter (platform/ui/msgbox.h).

#include "platform/currency/currency.h"
#include "platform/ui/msgbox.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>
#include <vector>

enum class TTipoEntidade { Indefinido = 0, Fornecedor = 1, Cliente = 2, Funcionario = 3, Visitante = 4 };

// Instalment amounts, first instalment first.
using TListaParcelas = std::vector<qv::Currency>;

// Outcome of CacularParcelas: on failure `mensagem` holds the user message (it begins with
// "$") and `parcelas` is empty.
struct TResultadoParcelas {
    QString mensagem;
    TListaParcelas parcelas;
    bool ok() const { return mensagem.isEmpty(); }
};

struct TIdade {
    int anos = 0;
    int meses = 0;
    int dias = 0;
    friend bool operator==(const TIdade&, const TIdade&) = default;
};

class TFuncoesHelpers {
public:
    // Message boxes. BotaoDef is the modal result of the button Enter presses (mrNone: the
    // first). Answers are modal results (qv::ui::ModalResult) unless said otherwise.
    static void msgAvisoOK(const QString& msg);
    static int msgErroOK(const QString& msg);  // always -1
    static int msgAvisoSimNao(const QString& msg, int BotaoDef = qv::ui::mrNone);
    static int msgAvisoOKCancela(const QString& msg, int BotaoDef = qv::ui::mrNone);
    static int msgAvisoAbortaRepeteIgnora(const QString& msg, int BotaoDef = qv::ui::mrNone);
    // 0 when Yes was pressed, 1 for No or a closed box.
    static int msgConfirmacaoSimNao(const QString& msg, int BotaoDef = qv::ui::mrNone);
    static int msgConfirmacaoOKCancela(const QString& msg, int BotaoDef = qv::ui::mrNone);
    static int msgConfirmacaoAbortaRepeteIgnora(const QString& msg, int BotaoDef = qv::ui::mrNone);
    static int msgErroSimNao(const QString& msg, int BotaoDef = qv::ui::mrNone);
    static int msgErroOKCancela(const QString& msg, int BotaoDef = qv::ui::mrNone);
    static int msgErroAbortaRepeteIgnora(const QString& msg, int BotaoDef = qv::ui::mrNone);
    static int msgPerigoSimNao(const QString& msg, int BotaoDef = qv::ui::mrNone);
    static int msgPerigoOKCancela(const QString& msg, int BotaoDef = qv::ui::mrNone);
    static int msgPerigoAbortaRepeteIgnora(const QString& msg, int BotaoDef = qv::ui::mrNone);

    // Validations.
    // 14 digits (or 15, one more weight) with matching check digits; a mismatch is told to
    // the user. Other lengths answer false silently; a non-digit throws std::invalid_argument.
    static bool validaCNPJ(const QString& Value);
    // The same check for exactly 14 digits, silently: false for anything else.
    static bool confereCNPJ(const QString& Value);
    // 11 digits whose two check digits match; false otherwise, silently.
    static bool validaCPF(const QString& Value);
    static bool validaEMail(const QString& Value);
    // Only the first character is looked at: "1a" is a number, "" is not.
    static bool EhNumero(const QString& prValor);

    // Text.
    static QString RetZero(const QString& prValor, int prTamanho);
    static QString tiraPonto(const QString& Value);
    static QString tiraVirgula(const QString& Value);
    static QString tiraEspaco(const QString& Value);
    static QString tiraAcento(const QString& Value);
    // Every piece between separators, empty ones included; "" gives one empty piece.
    static QStringList explode(const QString& prLinha, QChar prSeparador);
    static QString getStringTipoEntidade(TTipoEntidade prTipoEntidade);
    // Bits Digits down to 0, so Digits + 1 characters.
    static QString IntToBin(qint64 Value, int Digits);
    static QString bintoHex(const QByteArray& bin);

    // Numbers. Percentages are ratios and stay double; amounts are exact.
    // |prValor / prValorTotal| × 100; 0 when prValor ≤ 0. A zero total throws std::domain_error.
    static double getPercentualValor(qv::Currency prValorTotal, qv::Currency prValor);
    // |prPerc × prValor| / 100 to four decimals; 0 when prPerc ≤ 0.
    static qv::Currency getValorPercentual(qv::Currency prValor, double prPerc);
    // vlr_item's share of an instalment's discount. A zero total throws std::domain_error.
    static qv::Currency get_valor_proporcional(qv::Currency vlr_total_parcela,
                                               qv::Currency vlr_parcela_desconto,
                                               qv::Currency vlr_item);
    // Rounds at 10^Casas (Casas = -2: hundredths), half away from zero, on the value's
    // shortest decimal form, so 2.675 gives 2.68.
    static double RoundTo5(double Valor, int Casas);
    // The amount in upper-case Portuguese words, sign left out. Amounts of a trillion or
    // more throw std::out_of_range.
    static QString valorPorExtenso(qv::Currency valor);
    // Splits PrValor into PrNumParcelas instalments truncated to PrNumCasasDecimais (0..4)
    // decimals, remainder on the first. With PrListaParcelas (one amount per instalment),
    // instalments up to PrNumParcelaAlterada keep their amounts and the later ones absorb
    // the difference.
    static TResultadoParcelas CacularParcelas(qv::Currency PrValor, int PrNumParcelas,
                                              int PrNumParcelaAlterada, int PrNumCasasDecimais,
                                              const std::optional<TListaParcelas>& PrListaParcelas = std::nullopt);

    // Dates and durations.
    static bool isBissexto(int prAno);
    // A month outside 1..12 throws std::out_of_range.
    static int getDiasDoMes(int prAno, int prMes);
    static TIdade getIdade(const QDate& prDataNasc, const QDate& prNow);
    static QString getNumeroAnoStr(int n);
    static QString getNumeroMesStr(int n);
    static QString getNumeroDiaStr(int n);
    static QString getTempoStr(const QDate& prDataNasc, const QDate& prNow);
    static int converteMinutoparadias(int Minuto);
    // 24 hours or more throw std::invalid_argument, a negative count std::out_of_range.
    static QTime converteMinutoparaHora(int Minuto);
};
