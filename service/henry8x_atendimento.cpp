#include "service/henry8x_atendimento.h"

#include "core/un_dbfuncoesFIB.h"
#include "core/un_parametro.h"
#include "platform/error/error_text.h"
#include "platform/fb/dataset.h"
#include "platform/fb/error.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "services/un_FuncoesAcesso.h"
#include "services/un_FuncoesVoran.h"
#include "services/un_QVPEquipParams.h"
#include "services/un_TypesVORAN.h"

#include <stdexcept>

namespace qv::service::henry8x {

// ---- keys ------------------------------------------------------------------------------------

bool modeloEntrada(int modelo)
{
    return modelo == 1 || modelo == 3 || modelo == 4;
}

bool modeloSaida(int modelo)
{
    return modelo == 2 || modelo == 3 || modelo == 5;
}

QString numeroNormal(const QString& codigo)
{
    bool ok = false;
    const qlonglong numero = codigo.trimmed().toLongLong(&ok, 10);
    if (!ok) throw MessageError("Código lido pelo equipamento não é um número: \"" + codigo.toStdString() + "\"");
    return QString::number(numero);
}

std::optional<QString> chaveSemCartao(int modelo, int tipoLeitor, const QString& codigo, const QDateTime& hora)
{
    if (modelo == kModeloValidador) return numeroNormal(codigo);
    if (tipoLeitor != kLeitorTicket) return std::nullopt;
    std::optional<QString> chave;
    if (modeloEntrada(modelo)) {
        if (codigo.startsWith(u"88"))
            chave = numeroNormal(codigo);
        else if (codigo.startsWith(u"00") || codigo.startsWith(u"90"))
            chave = numeroNormal(codigo.mid(8, 12));
        else
            chave = hora.toString(u"yyMMddssmmHH");
    }
    // Model 3 decides as an exit too, and the exit's key is the one kept.
    if (modeloSaida(modelo)) chave = numeroNormal(codigo);
    return chave;
}

// ---- decisions -------------------------------------------------------------------------------

struct TAtendimentoHenry8X::Estado {
    explicit Estado(const OnlineRequest& r) : requisicao(r) {}

    const OnlineRequest& requisicao;
    QString chave;
    std::int64_t cartao = -1;
    QString mensagem = QStringLiteral("Acesso negado");
    int codigo = kGrantCode;
    bool credenciado = false;
    bool liberado = false;
    // Read once per request: the decisions ask again before anything is written.
    std::optional<bool> entradaAberta;
    std::optional<bool> cartaoCredenciado;
};

TAtendimentoHenry8X::TAtendimentoHenry8X(TEquipamentoOnline equipamento, TDBFuncoesFIB& db,
                                         const TParametros& parametros, TConsultasAcesso& consultas,
                                         TQVP_FuncoesVORAN& voran, Log log)
    : m_equip(std::move(equipamento)),
      m_db(db),
      m_parametros(parametros),
      m_consultas(consultas),
      m_voran(voran),
      m_log(std::move(log))
{
}

bool TAtendimentoHenry8X::entradaAberta(Estado& e)
{
    if (!e.entradaAberta) e.entradaAberta = m_consultas.existeAcessoEntrada(e.chave);
    return *e.entradaAberta;
}

bool TAtendimentoHenry8X::cartaoCredenciado(Estado& e)
{
    if (!e.cartaoCredenciado) e.cartaoCredenciado = m_consultas.ehSmartCardCredenciado(e.cartao);
    return *e.cartaoCredenciado;
}

QDateTime TAtendimentoHenry8X::agora()
{
    return m_db.getDataHoraServidor();
}

TRespostaOnline TAtendimentoHenry8X::atender(const OnlineRequest& requisicao, qv::fb::Transaction& trans)
{
    Estado e(requisicao);
    std::optional<QString> chave =
        chaveSemCartao(m_equip.modelo, m_equip.tipoLeitor, requisicao.code, requisicao.eventTime);
    const bool leitorDeCartao = m_equip.tipoLeitor == 0 || m_equip.tipoLeitor == 1;
    if ((!chave && leitorDeCartao) || requisicao.reader == m_equip.leitoraCredenciado) {
        const QString numero = numeroNormal(requisicao.code);
        if (!m_consultas.EhSmartCardAtivo(numero)) {
            m_log(trans, QStringLiteral("Cartão invalido: ") + numero);
            return {TRespostaOnline::Tipo::Negar, kDenyCode, QStringLiteral("Cartao invalido"), {}};
        }
        chave = numero;
        e.cartao = m_consultas.getSmartCardCod(numero);
    }
    if (!chave) return {};
    e.chave = *chave;
    // The camera can take seconds: its picture is in hand before the card's row is locked.
    const bool registraEntrada = m_equip.modelo == 1 || m_equip.modelo == 4;
    std::optional<QByteArray> imagem = registraEntrada ? obterImagem(trans) : std::nullopt;
    // The check for an open stay and the entry of one card are serialised with the other
    // equipment threads registering the same card.
    if (e.cartao >= 0 && modeloEntrada(m_equip.modelo)) TQVP_FuncoesVORAN::bloquearCartaoEntrada(trans, e.chave);

    if (m_equip.modelo == kModeloValidador) {
        if (entradaAberta(e)) {
            // A validation that was not stored must not tell the driver it may leave; it is
            // stored with the decision, so that a decision that fails leaves nothing behind.
            if (!m_voran.liberarSaida(&trans, e.chave, m_equip.tempoValidade))
                throw std::runtime_error("Não foi possível liberar a saída de " + e.chave.toStdString());
            e.liberado = true;
        } else {
            e.mensagem = QStringLiteral("SEM ACESSO DE ENTRADA");
        }
    }
    if (modeloEntrada(m_equip.modelo)) decidirEntrada(e);
    if (modeloSaida(m_equip.modelo)) decidirSaida(e);

    QString movimento;
    if (e.liberado && registraEntrada) {
        movimento = QStringLiteral("entrada ") + e.chave + QStringLiteral(" (movimento ")
                    + m_voran.addEntradaVoranMovto(&trans, e.chave, requisicao.eventTime, imagem, tpvCarro)
                    + QStringLiteral(")");
        if (e.credenciado) m_consultas.setUltimoAcessoCredenciadoSmartCard(trans, e.cartao, agora());
    } else if (e.liberado && modeloSaida(m_equip.modelo)) {
        if (registrarSaida(trans, e.chave)) {
            movimento = QStringLiteral("saída ") + e.chave;
            if (e.credenciado) m_consultas.setUltimoAcessoCredenciadoSmartCard(trans, e.cartao, agora());
        } else {
            // Opening the gate on a stay that stays open would let the vehicle out unpaid.
            e.liberado = false;
            e.mensagem = QStringLiteral("SEM ENTRADA");
        }
    }

    if (e.liberado) {
        m_log(trans, QStringLiteral("Acesso liberado(") + m_equip.nome + QStringLiteral("): ") + e.chave);
        return {TRespostaOnline::Tipo::Liberar, e.codigo, {}, movimento};
    }
    m_log(trans, e.mensagem + QStringLiteral("(") + m_equip.nome + QStringLiteral("): ") + e.chave);
    return {TRespostaOnline::Tipo::Negar, kDenyCode, e.mensagem, {}};
}

void TAtendimentoHenry8X::decidirEntrada(Estado& e)
{
    const int leitor = e.requisicao.reader;
    if (leitor == m_equip.leitoraCredenciado && e.cartao >= 0 && cartaoCredenciado(e)
        && m_consultas.podeAcessarSmartCard(e.cartao, e.mensagem)) {
        e.credenciado = true;
        e.liberado = true;
        if (entradaAberta(e)) {
            e.mensagem = QStringLiteral("SAIDA PENDENTE");
            e.liberado = false;
        }
    }
    if (!e.liberado && leitor == m_equip.leitoraAcesso) {
        // A second open stay on one card or ticket would leave the first for ever open.
        if (entradaAberta(e))
            e.mensagem = QStringLiteral("SAIDA PENDENTE");
        else
            e.liberado = true;
    }
}

void TAtendimentoHenry8X::decidirSaida(Estado& e)
{
    const int leitor = e.requisicao.reader;
    if (leitor == m_equip.leitoraCredenciado && e.cartao >= 0 && cartaoCredenciado(e)
        && m_consultas.getSmartCardSituacaoCredenciado(e.cartao) == qv::acs::kSituacaoCartaoAtivo) {
        const QString pessoa = m_consultas.getCodCredenciadoSmartCard(e.cartao);
        e.credenciado = true;
        e.liberado = true;
        if (!entradaAberta(e)) {
            e.mensagem = QStringLiteral("SEM ENTRADA");
            e.liberado = false;
        }
        if (e.liberado && m_consultas.getTipoControleAcessoCred(pessoa) == qv::acs::kFormaCredito
            && m_consultas.getSaldoAcessoCred(pessoa) < 0) {
            e.mensagem = QStringLiteral("SEM CREDITO");
            e.liberado = false;
        }
    }
    if (!e.liberado && leitor == m_equip.leitoraAcesso) {
        if (saidaLiberadaNoPrazo(e.chave)) {
            e.liberado = true;
        } else if (entradaAberta(e)) {
            e.mensagem = m_equip.tipoLeitor == kLeitorTicket ? QStringLiteral("Valide o ticket")
                                                             : QStringLiteral("Valide o cartão");
        }
    }
    if (e.liberado && leitor == 10) e.codigo = 6;
}

bool TAtendimentoHenry8X::saidaLiberadaNoPrazo(const QString& chave)
{
    const auto liberacao = m_consultas.getUltLiberacaoSmartCard(chave.toLongLong());
    if (!liberacao || liberacao->isEmpty() || !liberacao->fieldByName(QStringLiteral("DH_SAIDA")).isNull()) return false;
    const QDateTime liberado = liberacao->fieldByName(QStringLiteral("DH_LIBERADO")).asDateTime();
    const qint64 extra = m_parametros.getParamTempoExtraToleranciaSaida();
    return agora() <= liberado.addSecs(extra * 60);
}

std::optional<QByteArray> TAtendimentoHenry8X::obterImagem(qv::fb::Transaction& trans)
{
    if (m_equip.urlSnapshot.isEmpty()) return std::nullopt;
    ResultadoSnapshot resultado = obterSnapshot(m_equip.urlSnapshot, m_equip.snapshot);
    if (!resultado.imagem) m_log(trans, QStringLiteral("Imagem não obtida(") + m_equip.nome + QStringLiteral("): ") + resultado.erro);
    return std::move(resultado.imagem);
}

bool TAtendimentoHenry8X::registrarSaida(qv::fb::Transaction& trans, const QString& numero)
{
    try {
        trans.start();
        qv::fb::Statement leitura(
            trans, QStringLiteral("select VORAN_MOVTO.*,         ac.ACS_FCA_ID   from VORAN_MOVTO VORAN_MOVTO    "
                                  "inner join VORAN_TABELAPRECO b on b.HANDLE25 = VORAN_MOVTO.FK_CATEGORIA   "
                                  "left join ACS_CREDENCIADO ac on ac.FAT_CONTRATO_ID = VORAN_MOVTO.FAT_CONTRATO_ID  "
                                  "where VORAN_MOVTO.NU_SMARTCARD = :NU_SMARTCARD    and VORAN_MOVTO.dh_saida is null"));
        leitura.setParam(QStringLiteral("NU_SMARTCARD"), numero);
        leitura.open();
        if (!leitura.fetch()) return false;
        const auto campo = [&leitura](const char* nome) {
            return leitura.field(leitura.fieldIndex(QString::fromLatin1(nome)));
        };
        const QString handle = campo("HANDLE25").asString();
        const qv::fb::Value contrato = campo("FAT_CONTRATO_ID");
        const qv::fb::Value forma = campo("ACS_FCA_ID");
        qv::TQVP_ACESSOVORAN acesso;
        acesso.setCodTabPreco(campo("FK_CATEGORIA").asString());
        acesso.setDHEntrada(campo("DH_ENTRADA").asDateTime());
        leitura.close();
        acesso.setDHSaida(qv::fb::serverTimestamp(trans));
        if (!contrato.isNull()) {
            acesso.setCodTipoControleAcessoCred(forma.asString());
            acesso.setEhMensalista(true);
        }
        m_voran.calcularValorSaida(acesso);

        const bool faturamentoPos =
            !contrato.isNull() && !forma.isNull() && forma.asInteger() == qv::acs::kFormaFaturamentoPos;
        QString sql = QStringLiteral("update VORAN_MOVTO set DH_SAIDA = :DH_SAIDA, FK_SITUACAO = :FK_SITUACAO, "
                                     "SEG_USUARIO_ID_SAIDA = 1");
        if (faturamentoPos) sql += QStringLiteral(", VL_CP = :VL_CP, VL_TOTAL = :VL_TOTAL");
        // Only a stay still open is closed: two exits racing for it close it once.
        sql += QStringLiteral(" where HANDLE25 = :HANDLE25 and DH_SAIDA is null");
        qv::fb::Statement fechamento(trans, sql);
        fechamento.setParam(QStringLiteral("DH_SAIDA"), acesso.DHSaida());
        fechamento.setParam(QStringLiteral("FK_SITUACAO"), qv::voran::kSituacaoFechado);
        fechamento.setParam(QStringLiteral("HANDLE25"), handle);
        if (faturamentoPos) {
            fechamento.setParam(QStringLiteral("VL_CP"), acesso.ValorConvTabPrecoCP());
            fechamento.setParam(QStringLiteral("VL_TOTAL"), acesso.ValorReceber());
        }
        std::int64_t fechadas = 0;
        try {
            fechadas = fechamento.execute();
        } catch (const qv::fb::Error& erro) {
            // Another station (the desk's settlement) closed the stay while this exit waited
            // for its row: the stay is no longer open, and the link to the controller is fine.
            if (!erro.isLockConflict()) throw;
            return false;
        }
        if (fechadas == 0) return false;
        if (faturamentoPos) {
            m_voran.registrarConvenioReceber(&trans, handle, acesso.DHSaida(), acesso.ValorConvTabPrecoCP());
        }
        return true;
    } catch (const std::exception& erro) {
        throw std::runtime_error(("RegistraSaidaVoranMovto\r" + qv::errorText(erro)).toStdString());
    }
}

}  // namespace qv::service::henry8x
