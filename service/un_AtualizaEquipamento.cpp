#include "service/un_AtualizaEquipamento.h"

#include "platform/error/error_text.h"
#include "platform/fb/dataset.h"
#include "service/un_Equip_Henry8X.h"
#include "service/un_QVPEquip_GertecBuscaPrecoG2.h"
#include "services/equip_campos_frame.h"

#include <algorithm>
#include <stdexcept>

namespace {

// Why a row got no driver; its text is what the log shows.
class TFalhaRegistro : public std::runtime_error {
public:
    explicit TFalhaRegistro(const QString& texto) : std::runtime_error(texto.toStdString()), m_texto(texto) {}
    const QString& texto() const { return m_texto; }

private:
    QString m_texto;
};

}  // namespace

TTabelaDrivers tabelaDriversServico()
{
    // The Henry 8X and Gertec G2 (model 6) drivers register here.
    TTabelaDrivers drivers{{6, [](const TAmbienteServico& a) { return std::make_unique<TQVPEquip_GertecBuscaPrecoG2>(a); }}};
    for (const std::int64_t modelo : qv::modelosHenry8X()) drivers.emplace(modelo, fabricaHenry8X());
    return drivers;
}

TAtualizaEquipamento::TAtualizaEquipamento(const TAmbienteServico& ambiente, TTabelaDrivers drivers)
    : FAmbiente(ambiente), FDrivers(std::move(drivers))
{
}

TAtualizaEquipamento::~TAtualizaEquipamento()
{
    const std::lock_guard lock(FLista);
    for (const auto& equipamento : FListaEquipamento) equipamento->Terminate();
    FListaEquipamento.clear();
}

void TAtualizaEquipamento::logAcesso(TDBFuncoesFIB& db, const QString& texto) const noexcept
{
    try {
        if (db.getDatabase() && TFuncoesAcesso(db, FAmbiente.funcoes).addLog(texto) > 0) return;
    } catch (...) {
    }
    FAmbiente.logTexto(texto);
}

void TAtualizaEquipamento::Atualizar(TDBFuncoesFIB& db, int)
{
    const std::unique_lock passagem(FPassagem, std::try_to_lock);
    if (!passagem.owns_lock()) return;
    logAcesso(db, QStringLiteral("Iniciando atualização do equipamento."));
    try {
        const auto equipamentos =
            db.getNovoDataSetSelectAberto(QStringLiteral("select * from acs_equipamento where gen_situacao_id = 1"), true);
        if (!equipamentos) throw std::runtime_error("Não foi possível ler ACS_EQUIPAMENTO.");
        for (equipamentos->first(); !equipamentos->eof(); equipamentos->next()) {
            const QString id = equipamentos->fieldByName(QStringLiteral("ID")).asString();
            // A listed driver keeps what it was started with.
            if (indiceEquipamento(id) < 0) registrarEquipamento(*equipamentos);
        }
        if (FErroPassagem.recuperou()) FAmbiente.logTexto(QStringLiteral("Leitura dos equipamentos normalizada."));
    } catch (const std::exception& erro) {
        if (FErroPassagem.falhou(qv::errorText(erro))) {
            FAmbiente.logTexto(QStringLiteral("Erro ao ler os equipamentos:\r") + qv::errorText(erro));
        }
        return;
    }
    logAcesso(db, QStringLiteral("Equipamento atualizada."));
}

std::unique_ptr<TQVPEquipamento> TAtualizaEquipamento::criarEquipamento(const qv::fb::DataSet& linha) const
{
    const QString nome = linha.fieldByName(QStringLiteral("DE_EQUIPAMENTO")).asString();
    const std::int64_t modelo = linha.fieldByName(QStringLiteral("ACS_EQUIPMODELO_ID")).asInt64();
    const auto fabrica = FDrivers.find(modelo);
    const QString erro = QStringLiteral("Erro ao registar o equipamento: ") + nome;
    if (fabrica == FDrivers.end()) throw TFalhaRegistro(erro);
    try {
        std::unique_ptr<TQVPEquipamento> equipamento = fabrica->second(FAmbiente);
        equipamento->setCodigoEquipamento(linha.fieldByName(QStringLiteral("ID")).asInt64());
        equipamento->setNomeEquipamento(nome);
        equipamento->setModeloEquipamento(QString::number(modelo));
        equipamento->setDebug(linha.fieldByName(QStringLiteral("FL_DEBUG")).asBoolean());
        // The set is loaded and checked before the thread exists: a bad one starts nothing.
        equipamento->carregarParams(linha.fieldByName(QStringLiteral("TX_PARAMS")).asString());
        equipamento->setIniciar(true);
        return equipamento;
    } catch (const std::exception& falha) {
        throw TFalhaRegistro(erro + QStringLiteral("\r") + qv::errorText(falha));
    }
}

void TAtualizaEquipamento::registrarEquipamento(const qv::fb::DataSet& linha)
{
    const std::int64_t id = linha.fieldByName(QStringLiteral("ID")).asInt64();
    try {
        std::unique_ptr<TQVPEquipamento> equipamento = criarEquipamento(linha);
        const QString nome = equipamento->NomeEquipamento();
        {
            const std::lock_guard lock(FLista);
            FListaEquipamento.push_back(std::move(equipamento));
        }
        FFalhas.erase(id);
        FAmbiente.logTexto(QStringLiteral("Registrando equipamento"));
        FAmbiente.logTexto(QStringLiteral("Equipamento registrado: ") + nome);
    } catch (const TFalhaRegistro& falha) {
        // Tried again at every pass (the row may be mended), written once while it fails alike.
        auto [anterior, nova] = FFalhas.try_emplace(id, falha.texto());
        if (!nova && anterior->second == falha.texto()) return;
        anterior->second = falha.texto();
        FAmbiente.logTexto(QStringLiteral("Registrando equipamento"));
        FAmbiente.logTexto(falha.texto());
    }
}

int TAtualizaEquipamento::Finalizar(std::chrono::milliseconds limite)
{
    const auto prazo = std::chrono::steady_clock::now() + limite;
    const std::lock_guard lock(FLista);
    for (const auto& equipamento : FListaEquipamento) equipamento->Terminate();
    std::erase_if(FListaEquipamento, [&](const std::unique_ptr<TQVPEquipamento>& equipamento) {
        const auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(prazo - std::chrono::steady_clock::now());
        if (equipamento->aguardarFim(std::max(resta, std::chrono::milliseconds(0)))) return true;
        FAmbiente.logTexto(QStringLiteral("O equipamento %1 não terminou a tempo.").arg(equipamento->NomeEquipamento()));
        return false;
    });
    return static_cast<int>(FListaEquipamento.size());
}

QString TAtualizaEquipamento::getListaServico() const
{
    const std::lock_guard lock(FLista);
    QString lista;
    for (const auto& equipamento : FListaEquipamento) lista += equipamento->NomeEquipamento() + QStringLiteral("\r");
    return lista;
}

int TAtualizaEquipamento::indiceEquipamento(const QString& id) const
{
    const std::lock_guard lock(FLista);
    for (std::size_t i = 0; i < FListaEquipamento.size(); ++i) {
        if (QString::number(FListaEquipamento[i]->CodigoEquipamento()) == id) return static_cast<int>(i);
    }
    return -1;
}
