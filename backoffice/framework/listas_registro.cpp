/*
 * Ties a record's named data sets to the grids and models that show them. Creating a grid files
 * its model and its view under the list's name, and the other methods search by that name, so one
 * list may have several grids. The models only point at the record's data, which is why they are
 * detached on destruction.
 */
#include "backoffice/framework/listas_registro.h"

#include "backoffice/framework/cadastro_registro.h"
#include "backoffice/framework/grade_leitura.h"
#include "core/un_falha_banco.h"
#include "core/un_funcoes.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>

#include <exception>

TListasRegistro::~TListasRegistro()
{
    // A grid destroyed earlier takes its child model along; QPointer is then null and the entry is
    // skipped.
    for (auto& [lista, modelo] : m_modelos)
        if (modelo) modelo->setDataSet(static_cast<const qv::fb::DataSet*>(nullptr));
}

QTableView* TListasRegistro::criarGrade(const QString& nome, const QString& lista,
                                        std::vector<TDataSetTableModel::Coluna> colunas, QWidget* pai)
{
    QTableView* grade = novaGradeLeitura(nome, pai);
    auto* modelo = new TDataSetTableModel(grade);
    modelo->setDataSet(m_registro.dataSet(lista), std::move(colunas));
    grade->setModel(modelo);
    m_modelos.emplace_back(lista, modelo);
    m_grades.emplace_back(lista, grade);
    return grade;
}

void TListasRegistro::reabrir(const QString& lista)
{
    if (qv::fb::DataSet* ds = m_registro.dataSet(lista)) {
        try {
            m_registro.reabrirDataSet(*ds);
        } catch (const std::exception& erro) {
            TFuncoes::msgErroOK(qv::textoFalha(erro));
        }
    }
}

void TListasRegistro::recarregar(const QString& lista)
{
    reabrir(lista);
    // The models are refreshed even when the reread failed, because reabrir shows the error and
    // does not pass it on.
    for (auto& [nome, modelo] : m_modelos)
        if (nome == lista && modelo) modelo->atualizar();
}

void TListasRegistro::atualizarTodas()
{
    // Refreshes the models from data already held; no data set is read again.
    for (auto& [lista, modelo] : m_modelos)
        if (modelo) modelo->atualizar();
}

qv::fb::Value TListasRegistro::valorAtual(const QString& lista, const QString& campo) const
{
    const qv::fb::DataSet* ds = m_registro.dataSet(lista);
    for (const auto& [nome, grade] : m_grades) {
        if (nome != lista || !ds || !ds->isOpen()) continue;
        const int linha = grade->currentIndex().row();
        const int indice = ds->fieldIndex(campo);
        // Qt answers row -1 when no cell is current. The upper bound covers a selection beyond the
        // rows now held. With several grids on one list, the first that passes these tests
        // answers.
        if (linha >= 0 && linha < ds->recordCount() && indice >= 0) return ds->row(linha)[size_t(indice)];
    }
    return {};
}

QPushButton* botaoLista(const QString& nome, const QString& texto, QWidget* pai)
{
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(nome);
    b->setAutoDefault(false);
    return b;
}

QHBoxLayout* linhaBotoesLista(std::initializer_list<QPushButton*> botoes)
{
    auto* linha = new QHBoxLayout;
    for (QPushButton* b : botoes) linha->addWidget(b);
    linha->addStretch(1);
    return linha;
}
