#include "services/faixas_horario.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using qv::Currency;
using qv::VoranBand;
using S = qv::TVerificacaoFaixas::Situacao;

VoranBand faixa(const char* inicio, const char* fim, int reais = 1, bool tolerancia = false, const char* handle = "")
{
    VoranBand f;
    f.handle25 = QString::fromLatin1(handle);
    f.hrInicio = QTime::fromString(QString::fromLatin1(inicio), QStringLiteral("HH:mm"));
    f.hrFim = QTime::fromString(QString::fromLatin1(fim), QStringLiteral("HH:mm"));
    f.vlTabPrecoHorario = Currency::fromCents(reais * 100);
    f.flTolerancia = tolerancia;
    return f;
}

VoranBand minutos(int inicio, int fim, bool tolerancia = false)
{
    VoranBand f;
    f.hrInicio = QTime(0, 0).addSecs(inicio * 60);
    f.hrFim = QTime(0, 0).addSecs(fim * 60);
    f.flTolerancia = tolerancia;
    f.vlTabPrecoHorario = Currency::fromCents(inicio + 1);  // tells the bands apart
    return f;
}

TEST(VerificacaoFaixas, TabelaInteiraAceitaRecusaOuPerguntaPelaLacuna)
{
    const struct {
        const char* nome;
        std::vector<VoranBand> faixas;
        S esperado;
    } casos[] = {
        {"contíguas fora de ordem", {faixa("01:00", "02:00"), faixa("00:00", "00:05", 0, true), faixa("00:05", "01:00")},
         S::Aceita},
        {"tolerância até 00:00 e a seguinte na entrada",
         {faixa("00:00", "00:00", 0, true), faixa("00:00", "01:00")}, S::Aceita},
        {"só a tolerância", {faixa("00:00", "00:01", 0, true)}, S::Aceita},
        {"nova tabela de tolerância nula", {faixa("00:00", "00:00", 0, true)}, S::Aceita},
        {"valor zero", {faixa("00:00", "01:00", 0)}, S::Aceita},
        {"sobreposição", {faixa("00:00", "02:00"), faixa("01:00", "03:00")}, S::Recusada},
        {"contida noutra", {faixa("00:00", "05:00"), faixa("01:00", "02:00")}, S::Recusada},
        {"mesmo início", {faixa("00:00", "01:00"), faixa("00:00", "02:00")}, S::Recusada},
        {"fim igual ao início", {faixa("00:00", "01:00"), faixa("01:00", "01:00")}, S::Recusada},
        {"nova faixa deixada em 00:00", {faixa("00:00", "00:01", 0, true), faixa("00:00", "00:00")}, S::Recusada},
        {"fim em 00:00 depois do início", {faixa("00:00", "01:00"), faixa("01:00", "00:00")}, S::Recusada},
        {"fim antes do início", {faixa("02:00", "01:00")}, S::Recusada},
        {"valor negativo", {faixa("00:00", "01:00", -1)}, S::Recusada},
        {"lacuna no meio", {faixa("00:00", "01:00"), faixa("02:00", "03:00")}, S::Lacuna},
        {"lacuna na entrada", {faixa("00:30", "01:00")}, S::Lacuna},
        {"tolerância zerada antes de faixa às 00:05",
         {faixa("00:00", "00:00", 0, true), faixa("00:05", "00:30")}, S::Lacuna},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const qv::TVerificacaoFaixas r = qv::verificarFaixas(c.faixas);
        EXPECT_EQ(r.situacao, c.esperado) << r.mensagem.toStdString();
        EXPECT_EQ(r.mensagem.isEmpty(), c.esperado == S::Aceita);
    }
}

TEST(VerificacaoFaixas, FaixasSemeadasPassam)
{
    const std::vector<VoranBand> primeira{
        faixa("00:00", "00:05", 0, true), faixa("00:05", "00:30", 3), faixa("00:30", "01:00", 5),
        faixa("01:00", "01:30", 7),       faixa("01:30", "02:00", 9), faixa("02:00", "02:30", 11),
        faixa("02:30", "03:00", 13),      faixa("03:00", "06:00", 15), faixa("06:00", "09:00", 18),
        faixa("09:00", "15:00", 20)};
    const std::vector<VoranBand> segunda{faixa("00:00", "00:05", 0, true), faixa("00:05", "01:00", 2),
                                         faixa("01:00", "02:00", 4), faixa("02:00", "03:00", 6),
                                         faixa("03:00", "15:00", 8)};
    EXPECT_EQ(qv::verificarFaixas(primeira).situacao, S::Aceita);
    EXPECT_EQ(qv::verificarFaixas(segunda).situacao, S::Aceita);
}

TEST(VerificacaoFaixas, FaixaGravadaSubstituiASuaVersaoAnterior)
{
    const std::vector<VoranBand> ativas{faixa("00:00", "00:05", 0, true, "T"), faixa("00:05", "01:00", 2, false, "A"),
                                        faixa("01:00", "02:00", 4, false, "B")};
    // The band's stored version does not overlap its edited one.
    EXPECT_EQ(qv::verificarFaixa(faixa("00:05", "01:30", 2, false, "A"), ativas).situacao, S::Recusada);
    EXPECT_EQ(qv::verificarFaixa(faixa("00:05", "00:50", 2, false, "A"), ativas).situacao, S::Lacuna);
    EXPECT_EQ(qv::verificarFaixa(faixa("01:00", "03:00", 4, false, "B"), ativas).situacao, S::Aceita);
    EXPECT_EQ(qv::verificarFaixa(faixa("00:00", "00:00", 0, true, "T"), ativas).situacao, S::Lacuna);
    EXPECT_EQ(qv::verificarFaixa(faixa("02:00", "04:00"), ativas).situacao, S::Aceita);
    EXPECT_EQ(qv::verificarFaixa(faixa("00:00", "00:00"), ativas).situacao, S::Recusada);
    const qv::TVerificacaoFaixas sobreposta = qv::verificarFaixa(faixa("01:30", "03:00"), ativas);
    EXPECT_EQ(sobreposta.mensagem, QStringLiteral("A faixa 01:30 - 03:00 se sobrepõe à faixa 01:00 - 02:00."));
}

// Every table the checker accepts prices each stay in the band whose drawn span holds it:
// (start, end] of the stay folded over the table's length.
TEST(VerificacaoFaixas, TabelaAceitaCobraCadaPermanenciaNaFaixaDesenhada)
{
    std::mt19937 aleatorio(29031);
    int aceitas = 0;
    int recusadas = 0;
    for (int tabela = 0; tabela < 150; ++tabela) {
        // Contiguous cut points, then one random disturbance that may break them.
        const int quantas = std::uniform_int_distribution<int>(1, 6)(aleatorio);
        std::vector<int> cortes{0};
        for (int i = 0; i < quantas; ++i)
            cortes.push_back(std::min(1439, cortes.back() + std::uniform_int_distribution<int>(1, 400)(aleatorio)));
        std::vector<VoranBand> faixas;
        const bool tolerancia = aleatorio() % 2 == 0;
        for (std::size_t i = 0; i + 1 < cortes.size(); ++i)
            faixas.push_back(minutos(cortes[i], cortes[i + 1], tolerancia && i == 0));
        if (tolerancia && aleatorio() % 3 == 0)
            faixas.insert(faixas.begin(), minutos(0, 0, true));
        switch (aleatorio() % 4) {
        case 0: {
            VoranBand& f = faixas[aleatorio() % faixas.size()];
            f.hrInicio = f.hrInicio.addSecs(60 * std::uniform_int_distribution<int>(-30, 30)(aleatorio));
            break;
        }
        case 1: {
            VoranBand& f = faixas[aleatorio() % faixas.size()];
            f.hrFim = f.hrFim.addSecs(60 * std::uniform_int_distribution<int>(-30, 30)(aleatorio));
            break;
        }
        default:
            break;
        }
        std::shuffle(faixas.begin(), faixas.end(), aleatorio);
        if (qv::verificarFaixas(faixas).situacao != S::Aceita) {
            ++recusadas;
            continue;
        }
        ++aceitas;
        std::vector<VoranBand> ordem = faixas;
        std::stable_sort(ordem.begin(), ordem.end(),
                         [](const VoranBand& a, const VoranBand& b) { return a.hrInicio < b.hrInicio; });
        int comprimento = 0;
        for (const VoranBand& f : ordem) comprimento = std::max(comprimento, f.hrFim.hour() * 60 + f.hrFim.minute());
        const QDateTime entrada(QDate(2030, 1, 1), QTime(8, 0));
        for (int estadia = 0; estadia <= 2880; ++estadia) {
            qv::VoranPriceInput entradaPreco;
            entradaPreco.dhEntrada = entrada;
            entradaPreco.dhSaida = entrada.addSecs(estadia * 60);
            const qv::VoranPrice preco = qv::priceOverBands(ordem, entradaPreco);
            if (estadia == 0) {
                EXPECT_FALSE(preco.endingBand.has_value());
                continue;
            }
            const int posicao = (estadia - 1) % comprimento + 1;
            const auto desenhada = std::find_if(ordem.begin(), ordem.end(), [&](const VoranBand& f) {
                const int inicio = f.hrInicio.hour() * 60 + f.hrInicio.minute();
                const int fim = f.hrFim.hour() * 60 + f.hrFim.minute();
                return inicio < posicao && posicao <= fim;
            });
            ASSERT_NE(desenhada, ordem.end());
            ASSERT_TRUE(preco.endingBand.has_value()) << estadia;
            ASSERT_EQ(preco.endingBand->hrInicio, desenhada->hrInicio) << "tabela " << tabela << " estadia " << estadia;
        }
    }
    // The generator must exercise both sides of the checker.
    EXPECT_GT(aceitas, 25) << recusadas;
    EXPECT_GT(recusadas, 25) << aceitas;
}

}  // namespace
