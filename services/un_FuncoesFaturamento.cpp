#include "services/un_FuncoesFaturamento.h"

#include "core/un_dbfuncoesFIB.h"
#include "services/un_FuncoesFinanceiro.h"

TFuncoesFaturamento::TFuncoesFaturamento(TDBFuncoesFIB& prDB) : m_db(prDB) {}

QString TFuncoesFaturamento::addMovto(qv::fb::Transaction* oTrans, const QDateTime& prDHMovto,
                                      const QString& prCodPessoa, const QString& prCodContrato, bool prFechado)
{
    TTransacaoOperacao trans(m_db, oTrans);
    const std::int64_t id = trans.inserir(
        QStringLiteral("insert into FAT_MOVTO (ID, FAT_CONTRATO_ID, PES_PESSOA_ID, DH_MOVTO, GEN_SIT_FAT, GEN_SITUACAO_ID) "
                       "values (gen_id(GEN_FAT_MOVTO_ID, 1), :CONTRATO, :PESSOA, :DH_MOVTO, :SIT_FAT, 1) returning ID"),
        {{"CONTRATO", prCodContrato},
         {"PESSOA", prCodPessoa},
         {"DH_MOVTO", prDHMovto},
         {"SIT_FAT", prFechado ? qv::fat::kSitFatFechado : qv::fat::kSitFatPendente}});
    trans.concluir();
    return QString::number(id);
}

QString TFuncoesFaturamento::addMovtoItem(qv::fb::Transaction* oTrans, const QString& prCodFatMovto,
                                          const QString& prCodProduto, qv::Currency prValorItem,
                                          qv::Currency prQuantidade)
{
    TTransacaoOperacao trans(m_db, oTrans);
    const std::int64_t id = trans.inserir(
        QStringLiteral("insert into FAT_MOVTO_ITEM (ID, FAT_MOVTO_ID, FAT_PRODUTO_ID, VL_ITEM, QT_ITEM, GEN_SITUACAO_ID) "
                       "values (gen_id(GEN_FAT_MOVTO_ITEM_ID, 1), :MOVTO, :PRODUTO, :VALOR, :QUANTIDADE, 1) returning ID"),
        {{"MOVTO", prCodFatMovto}, {"PRODUTO", prCodProduto}, {"VALOR", prValorItem}, {"QUANTIDADE", prQuantidade}});
    trans.concluir();
    return QString::number(id);
}

QString TFuncoesFaturamento::addMovtoFin(qv::fb::Transaction* oTrans, const QString& prCodFatMovto,
                                         const QString& prCodFinMovto)
{
    TTransacaoOperacao trans(m_db, oTrans);
    const std::int64_t id = trans.inserir(
        QStringLiteral("insert into FAT_MOVTO_FIN (ID, FAT_MOVTO_ID, FIN_MOVTO_ID, GEN_SITUACAO_ID) "
                       "values (gen_id(GEN_FAT_MOVTO_FIN_ID, 1), :MOVTO, :FIN_MOVTO, 1) returning ID"),
        {{"MOVTO", prCodFatMovto}, {"FIN_MOVTO", prCodFinMovto}});
    trans.concluir();
    return QString::number(id);
}

bool TFuncoesFaturamento::baixarMovto(qv::fb::Transaction* oTrans, const QString& prCodMovto,
                                      const QDateTime& prDHMovto)
{
    TTransacaoOperacao trans(m_db, oTrans);
    const std::int64_t alteradas =
        trans.executar(QStringLiteral("update FAT_MOVTO set DH_MOVTO = :DH_MOVTO, GEN_SIT_FAT = :SIT_FAT where ID = :ID"),
                       {{"DH_MOVTO", prDHMovto}, {"SIT_FAT", qv::fat::kSitFatFechado}, {"ID", prCodMovto}});
    if (alteradas == 0) return false;
    trans.concluir();
    return true;
}

bool TFuncoesFaturamento::excluirMovto(qv::fb::Transaction* oTrans, const QString& prCodFatMovto)
{
    TTransacaoOperacao trans(m_db, oTrans);
    const std::int64_t alteradas = trans.executar(
        QStringLiteral("update FAT_MOVTO set GEN_SITUACAO_ID = 2 where ID = :ID"), {{"ID", prCodFatMovto}});
    if (alteradas == 0) return false;
    trans.executar(QStringLiteral("update FAT_MOVTO_ITEM set GEN_SITUACAO_ID = 2 where FAT_MOVTO_ID = :ID"),
                   {{"ID", prCodFatMovto}});
    trans.concluir();
    return true;
}
