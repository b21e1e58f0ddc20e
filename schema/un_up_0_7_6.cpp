#include "schema/un_up_0_7_6.h"

#include "core/un_dbfuncoesFIB.h"
#include "platform/fb/error.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <utility>

namespace {

constexpr int kDiasMigrados = 35;

int minutosDoDia(const QTime& hora)
{
    return hora.hour() * 60 + hora.minute();
}

// The bands and value rows of one category and agreement; many movements share them.
struct TPrecosConvenio {
    std::vector<TUpFaixaHorario> faixas;
    std::vector<TUpValorConvenio> valores;
};

class TLeitorPrecos {
public:
    explicit TLeitorPrecos(TDBFuncoesFIB& db) : FDB(db) {}

    const TPrecosConvenio& precos(const QString& categoria, const QString& convenio)
    {
        const auto chave = std::make_pair(categoria, convenio);
        auto it = FCache.find(chave);
        if (it == FCache.end()) it = FCache.emplace(chave, ler(categoria, convenio)).first;
        return it->second;
    }

private:
    // Throws qv::fb::Error.
    TPrecosConvenio ler(const QString& categoria, const QString& convenio)
    {
        TPrecosConvenio precos;
        const auto faixas = FDB.getNovoDataSetSelect(QStringLiteral(
            "select HANDLE25, HR_INICIO, HR_FIM from VORAN_TABELAPRECO "
            "where FK_CATEGORIA = :FK_CATEGORIA and FL_STATUS = 0 order by HR_INICIO"));
        faixas->setParam(QStringLiteral("FK_CATEGORIA"), categoria);
        faixas->open();
        for (faixas->first(); !faixas->eof(); faixas->next()) {
            precos.faixas.push_back({faixas->fieldByName(QStringLiteral("HANDLE25")).asString().trimmed(),
                                     faixas->fieldByName(QStringLiteral("HR_INICIO")).asTime(),
                                     faixas->fieldByName(QStringLiteral("HR_FIM")).asTime()});
        }
        const auto valores = FDB.getNovoDataSetSelect(QStringLiteral(
            "select ctp.HANDLE25 as codConvTabPreco, ctp.FK_TABELAPRECO as fk_tabelapreco, "
            "  ctp.VL_CONVENIO, tp.HR_INICIO, tp.HR_FIM "
            "from VORAN_CONVENIO c "
            "join VORAN_CONVENIOTABPRECO ctp on ctp.FK_CONVENIO = c.HANDLE25 "
            "join VORAN_TABELAPRECO tp on tp.HANDLE25 = ctp.FK_TABELAPRECO "
            "where c.HANDLE25 = :FK_CONVENIO and tp.FK_CATEGORIA = :FK_CATEGORIA "
            "order by tp.hr_fim"));
        valores->setParam(QStringLiteral("FK_CONVENIO"), convenio);
        valores->setParam(QStringLiteral("FK_CATEGORIA"), categoria);
        valores->open();
        for (valores->first(); !valores->eof(); valores->next()) {
            precos.valores.push_back({valores->fieldByName(QStringLiteral("codConvTabPreco")).asString().trimmed(),
                                      valores->fieldByName(QStringLiteral("fk_tabelapreco")).asString().trimmed()});
        }
        return precos;
    }

    TDBFuncoesFIB& FDB;
    std::map<std::pair<QString, QString>, TPrecosConvenio> FCache;
};

}  // namespace

int upMinutosPermanencia(const QDateTime& entrada, const QDateTime& saida)
{
    // Wall-clock readings, as stored: a change of the local offset between them does not count.
    const QDateTime de(entrada.date(), entrada.time(), Qt::UTC);
    const QDateTime ate(saida.date(), saida.time(), Qt::UTC);
    constexpr qint64 msDia = 24LL * 60 * 60 * 1000;
    const qint64 ms = std::llabs(de.msecsTo(ate)) % msDia;
    return int(ms / (60 * 1000));
}

QString upConvTabPrecoDaPermanencia(const std::vector<TUpFaixaHorario>& faixas,
                                    const std::vector<TUpValorConvenio>& valores, int minutos)
{
    QString resultado;
    for (const TUpFaixaHorario& faixa : faixas) {
        if (!(minutosDoDia(faixa.inicio) < minutos && minutos <= minutosDoDia(faixa.fim))) continue;
        const auto valor = std::find_if(valores.begin(), valores.end(), [&](const TUpValorConvenio& v) {
            return v.fkTabelaPreco == faixa.handle;
        });
        if (valor != valores.end()) resultado = valor->codConvTabPreco;
    }
    return resultado;
}

bool TUp_0_7_6::execute()
{
    return guarded(QStringLiteral("0.7.6"), [&] { return migrar(); });
}

bool TUp_0_7_6::migrar()
{
    std::unique_ptr<qv::fb::DataSet> movtos;
    try {
        movtos = db().getNovoDataSetSelect(QStringLiteral(
            "select HANDLE25, DH_SAIDA, DH_ENTRADA, FK_CATEGORIA, FK_CONVENIO from VORAN_MOVTO "
            "where FK_CONVENIO is not null and DH_SAIDA is not null and cast(DH_ENTRADA as date) >= :DT_INICIO"));
        movtos->setParam(QStringLiteral("DT_INICIO"), db().getDataServidor().addDays(-kDiasMigrados));
        movtos->open();
    } catch (const qv::fb::Error& e) {
        // Without its select the migration has nothing to work on; the step goes on.
        ctx().addLog(e.text());
        return true;
    }
    if (movtos->isEmpty()) return true;

    iniciarProgresso(movtos->recordCount());
    const std::unique_ptr<TNovaQuery> atualizacao = db().getNovoQuery(
        QStringLiteral("update VORAN_MOVTO set FK_CONVENIOTABPRECO = :FK_CONVENIOTABPRECO where HANDLE25 = :HANDLE25"),
        false);
    if (!atualizacao) return false;
    try {
        TLeitorPrecos leitor(db());
        atualizacao->transaction().start();
        for (movtos->first(); !movtos->eof(); movtos->next()) {
            const TPrecosConvenio& precos = leitor.precos(movtos->fieldByName(QStringLiteral("FK_CATEGORIA")).asString(),
                                                          movtos->fieldByName(QStringLiteral("FK_CONVENIO")).asString());
            const int minutos = upMinutosPermanencia(movtos->fieldByName(QStringLiteral("DH_ENTRADA")).asDateTime(),
                                                     movtos->fieldByName(QStringLiteral("DH_SAIDA")).asDateTime());
            const QString codigo = upConvTabPrecoDaPermanencia(precos.faixas, precos.valores, minutos).trimmed();
            if (!codigo.isEmpty()) {
                atualizacao->statement().setParam(QStringLiteral("FK_CONVENIOTABPRECO"), codigo);
                atualizacao->statement().setParam(QStringLiteral("HANDLE25"),
                                                  movtos->fieldByName(QStringLiteral("HANDLE25")));
                atualizacao->statement().execute();
            }
            avancarProgresso();
        }
        atualizacao->transaction().commit();
    } catch (const qv::fb::Error& e) {
        // The transaction rolls back with the query: none of the updates stays.
        ctx().addLog(e.text());
        return false;
    }
    return true;
}
