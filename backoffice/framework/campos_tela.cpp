/*
 * Creates the editors of a registration's fields and carries values between them and the record
 * engine. criar pairs each described field with its widget in a Ligacao; carregar shows the
 * current row and remembers what every editor then held; habilitar locks or unlocks the editors by
 * the state of their dataset; descarregar converts the editors back and writes only the values
 * that changed since they were shown. That comparison needs carregar to have run for the same row
 * first. An entry that cannot be converted is thrown as TCampoRecusado with the field's component
 * name, before anything of the row is changed.
 */
#include "backoffice/framework/campos_tela.h"

#include "backoffice/framework/cadastro_mensagens.h"
#include "backoffice/framework/cadastro_registro.h"
#include "backoffice/framework/dataset_table_model.h"
#include "backoffice/framework/texto_moeda.h"
#include "core/un_falha_banco.h"
#include "platform/currency/currency.h"
#include "platform/fb/error.h"
#include "platform/ui/qt/editor_data.h"

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTableView>

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

using qv::fb::Value;

namespace {

// Parameter by which a list's SELECT asks for the row's own key; it is bound only when the SELECT
// mentions it.
const QString kAtual = QStringLiteral("ATUAL");
// The background of a field that cannot be typed into.
const QColor kFundoLeitura(0xec, 0xec, 0xec);

// Keeps the digits alone: "12.345-6" becomes "123456". Letters drop out just as the separators do.
QString soDigitos(const QString& texto)
{
    QString d;
    for (const QChar c : texto)
        if (c.isDigit()) d.append(c);
    return d;
}

// What a list shows: its drop-down grid's columns, or the one shown column.
std::vector<TDataSetTableModel::Coluna> colunasDaLista(const TCampoTela& campo)
{
    if (campo.colunasLista.empty()) return {{campo.exibicaoLista, {}, {}}};
    std::vector<TDataSetTableModel::Coluna> colunas;
    for (const auto& [coluna, titulo] : campo.colunasLista) colunas.push_back({coluna, titulo, {}});
    return colunas;
}

// A list that can be read again with the row's own key among its choices.
bool listaComAtual(const TCampoTela& campo)
{
    return campo.sqlLista.contains(QLatin1Char(':') + kAtual, Qt::CaseInsensitive);
}

// Check boxes and combos answer false, as they have no read-only state here and are disabled
// instead. A QTimeEdit is caught by the QDateTimeEdit case, which it derives from.
bool somenteLeitura(const QWidget* editor)
{
    if (const auto* linha = qobject_cast<const QLineEdit*>(editor)) return linha->isReadOnly();
    if (const auto* memo = qobject_cast<const QPlainTextEdit*>(editor)) return memo->isReadOnly();
    if (const auto* data = qobject_cast<const QDateTimeEdit*>(editor)) return data->isReadOnly();
    return false;
}

// A key that writes into a text: a printable character, Backspace or Delete.
bool teclaQueEscreve(const QKeyEvent& tecla)
{
    // A shortcut such as Ctrl+C must not start an edit. Shift is let through, since capitals are
    // typed with it.
    if (tecla.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    if (tecla.key() == Qt::Key_Backspace || tecla.key() == Qt::Key_Delete) return true;
    return !tecla.text().isEmpty() && tecla.text().at(0).isPrint();
}

}  // namespace

// One field, its editor and what was last shown in it. Each is a heap object of its own, so the
// pointers that ligacao returns stay good while FLigacoes grows.
struct TCamposTela::Ligacao {
    TCampoTela campo;
    QWidget* editor = nullptr;
    std::shared_ptr<qv::fb::DataSet> lista;  // choices of a list, shared with its combo's model
    qv::fb::Params parametros;               // of the list's SELECT, as last given
    TDataSetTableModel* modelo = nullptr;    // of a list's combo, owned by it
    Value atual;                             // the row's key read into the list beside its choices
    // What the editor showed after carregar, and whether the row had no value then.
    std::optional<Value> mostrado;
    QString textoMostrado;  // of a line editor
    bool vazio = true;
    QString erro;  // why the list could not be read
};

// Typing into a read-only field of a loaded row asks the screen to edit the row first.
class TCamposTela::FiltroDigitacao : public QObject {
public:
    explicit FiltroDigitacao(TCamposTela& campos) : FCampos(campos) {}

protected:
    // Sees the key before the editor does. When FAoDigitar agrees and the editor has become
    // writable, the answer is false and the same key goes on into the editor, so the first
    // character typed is not lost. The callback must therefore have unlocked the editors by the
    // time it returns; with the editor still read-only the key is swallowed.
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        if (evento->type() != QEvent::KeyPress || !teclaQueEscreve(*static_cast<QKeyEvent*>(evento))) return false;
        auto* editor = qobject_cast<QWidget*>(objeto);
        if (!FCampos.podeDigitar(editor)) return false;
        // Refused: the key is dropped and the field stays as it was.
        return !FCampos.FAoDigitar() || somenteLeitura(editor);
    }

private:
    TCamposTela& FCampos;
};

TCamposTela::TCamposTela(TRegistroCadastro& registro)
    : FRegistro(registro), FFiltro(std::make_unique<FiltroDigitacao>(*this))
{
}

// Defined here because the private types Ligacao and FiltroDigitacao are complete only in this
// file, and destroying them through unique_ptr needs that.
TCamposTela::~TCamposTela() = default;

// The widget is parented to `pai`; the Ligacao keeps a bare pointer, so the editors have to live
// as long as this object is used. `rotulo` may be null when the caller wants no label, and
// receives null for a check box, which carries its own caption.
QWidget* TCamposTela::criar(const TCampoTela& campo, QWidget* pai, QLabel** rotulo)
{
    auto ligacao = std::make_unique<Ligacao>();
    ligacao->campo = campo;
    QWidget* editor = nullptr;
    switch (campo.editor) {
    case TTipoEditor::Texto:
    case TTipoEditor::Maiusculo:
    case TTipoEditor::Senha:
    case TTipoEditor::Inteiro:
    case TTipoEditor::Numero:
    case TTipoEditor::Mascara: {
        auto* linha = new QLineEdit(pai);
        if (campo.editor == TTipoEditor::Senha) linha->setEchoMode(QLineEdit::Password);
        if (campo.editor == TTipoEditor::Maiusculo) {
            // textEdited comes only from the user's typing, so the setText below does not call
            // this again.
            QObject::connect(linha, &QLineEdit::textEdited, linha, [linha](const QString& texto) {
                // setText moves the cursor to the end; without putting it back, correcting a
                // letter in the middle would send the next one to the end of the text.
                const int cursor = linha->cursorPosition();
                linha->setText(texto.toUpper());
                linha->setCursorPosition(cursor);
            });
        }
        // Numbers take any keystroke and paste: what is no number is told when saving, never
        // dropped on the way.
        if (campo.editor == TTipoEditor::Mascara) linha->setInputMask(campo.mascara);
        // For a plain text the mask is a length: "40" allows 40 characters. A longer stored text
        // is shown cut, yet descarregar leaves it whole in the row while the field is not touched.
        if (campo.editor == TTipoEditor::Texto && !campo.mascara.isEmpty()) linha->setMaxLength(campo.mascara.toInt());
        editor = linha;
        break;
    }
    case TTipoEditor::Memo: {
        auto* memo = new QPlainTextEdit(pai);
        // Tab goes to the next field, as in the other editors, instead of entering a tab
        // character.
        memo->setTabChangesFocus(true);
        memo->setMaximumHeight(90);
        editor = memo;
        break;
    }
    case TTipoEditor::Data:
    case TTipoEditor::DataHora:
        editor = new qv::ui::EditorData(pai, campo.editor == TTipoEditor::Data ? qv::ui::EditorData::Tipo::Data
                                                                                : qv::ui::EditorData::Tipo::DataHora);
        break;
    case TTipoEditor::Hora: {
        auto* hora = new QTimeEdit(pai);
        hora->setDisplayFormat(QStringLiteral("HH:mm"));
        editor = hora;
        break;
    }
    case TTipoEditor::Marcado:
        editor = new QCheckBox(campo.rotulo, pai);
        break;
    case TTipoEditor::Lista: {
        auto* combo = new QComboBox(pai);
        ligacao->modelo = new TDataSetTableModel(combo);
        // The model puts an empty row before the choices, so combo index 0 means no value and
        // index i + 1 is record i of the list. lista, chaveEscolhida and escolherNaLista all count
        // on this shift of one.
        ligacao->modelo->setLinhaVazia(true);
        combo->setModel(ligacao->modelo);
        if (!campo.colunasLista.empty()) {
            auto* grade = new QTableView(combo);
            grade->setSelectionBehavior(QAbstractItemView::SelectRows);
            grade->verticalHeader()->hide();
            grade->horizontalHeader()->setStretchLastSection(true);
            grade->setMinimumWidth(320);
            combo->setView(grade);
        }
        // Set ahead of the common assignment below the switch, because preencherLista finds the
        // combo through the Ligacao and returns without reading anything when it is missing.
        ligacao->editor = combo;
        preencherLista(*ligacao, {});
        editor = combo;
        break;
    }
    case TTipoEditor::Moeda: {
        auto* linha = new QLineEdit(pai);
        linha->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Shown grouped once typed, so that the amount reads as it will be stored.
        QObject::connect(linha, &QLineEdit::editingFinished, linha, [linha] {
            // Text that is no amount stays as typed, for lerValor to judge when the row is saved.
            if (const auto valor = qv::lerMoeda(linha->text())) linha->setText(qv::formatarMoeda(*valor));
        });
        editor = linha;
        break;
    }
    }
    editor->setObjectName(campo.objeto);
    // Boxes and combos are left out: habilitar disables them, and a disabled widget gets no keys
    // to filter.
    if (qobject_cast<QLineEdit*>(editor) || qobject_cast<QPlainTextEdit*>(editor) || qobject_cast<QDateTimeEdit*>(editor))
        editor->installEventFilter(FFiltro.get());
    if (rotulo) {
        *rotulo = campo.editor == TTipoEditor::Marcado ? nullptr : new QLabel(campo.rotulo, pai);
        if (*rotulo) (*rotulo)->setBuddy(editor);
    }
    ligacao->editor = editor;
    FLigacoes.push_back(std::move(ligacao));
    return editor;
}

// Adds the fields of one table in the order described. Fields of the main table are picked with a
// blank `tabela`, because their own `tabela` is blank; passing the main table's name would miss
// them.
void TCamposTela::montar(const std::vector<TCampoTela>& campos, const QString& tabela, QFormLayout* layout,
                         QWidget* pai)
{
    for (const TCampoTela& campo : campos) {
        if (campo.tabela.compare(tabela, Qt::CaseInsensitive) != 0) continue;
        QLabel* rotulo = nullptr;
        QWidget* editor = criar(campo, pai, &rotulo);
        if (rotulo)
            layout->addRow(rotulo, editor);
        else
            layout->addRow(QString(), editor);
    }
}

// Runs the list's SELECT and gives the result to the combo's model. The caller's parameters are
// kept without the row's key, which goes only into the copy, so that escolherNaLista can repeat
// the same read with another key.
void TCamposTela::preencherLista(Ligacao& l, const qv::fb::Params& parametros)
{
    auto* combo = qobject_cast<QComboBox*>(l.editor);
    if (!combo) return;
    l.parametros = parametros;
    qv::fb::Params todos = parametros;
    if (listaComAtual(l.campo)) todos.emplace_back(kAtual, l.atual);
    // Replacing the rows can move the combo's current index; unblocked, a screen listening to the
    // combo would take that for a choice of the user.
    const QSignalBlocker bloqueio(combo);
    try {
        l.lista = FRegistro.abrirLista(l.campo.sqlLista, todos);
        // Until this call the model still holds its share of the previous dataset, so replacing
        // l.lista first does not take the rows away from under it.
        l.modelo->setDataSet(std::shared_ptr<const qv::fb::DataSet>(l.lista), colunasDaLista(l.campo));
        l.erro.clear();
    } catch (const qv::fb::Error& e) {
        // A lookup that cannot be read leaves the choice empty.
        l.lista.reset();
        l.modelo->setDataSet(nullptr, colunasDaLista(l.campo));
        // Kept for erroLista, since the empty combo alone does not tell a failed read from a
        // lookup without rows.
        l.erro = qv::textoFalha(e);
    }
    ajustarLista(*combo, *l.modelo);
}

void TCamposTela::reabrirLista(const QString& objeto, const qv::fb::Params& parametros)
{
    for (const auto& l : FLigacoes) {
        if (l->campo.objeto != objeto) continue;
        preencherLista(*l, parametros);
        return;
    }
}

// Names are compared exactly, case included, and the first match wins. carregar and descarregar
// also read their editors by this name, so each field of a screen needs its own `objeto`; with a
// repeated one, the second field would be read from the first one's editor.
const TCamposTela::Ligacao* TCamposTela::ligacao(const QString& objeto) const
{
    for (const auto& l : FLigacoes)
        if (l->campo.objeto == objeto) return l.get();
    return nullptr;
}

QWidget* TCamposTela::editor(const QString& objeto) const
{
    const Ligacao* l = ligacao(objeto);
    return l ? l->editor : nullptr;
}

// The list's dataset placed on the chosen record, for reading its other columns; null when nothing
// is chosen. It moves the cursor of the dataset shared with the combo's model, and the pointer is
// good only until the list is read again.
const qv::fb::DataSet* TCamposTela::lista(const QString& objeto) const
{
    const Ligacao* l = ligacao(objeto);
    if (!l || !l->lista) return nullptr;
    const auto* combo = qobject_cast<const QComboBox*>(l->editor);
    // The blank row gives -1 and a combo without a current row gives -2; both fall out at the
    // range test.
    const int linha = combo ? combo->currentIndex() - 1 : -1;
    if (linha < 0 || linha >= l->lista->recordCount()) return nullptr;
    l->lista->moveTo(linha);
    return l->lista.get();
}

// Zero is a list read without rows; -1 is a list that could not be read or a name that has none.
int TCamposTela::opcoesLista(const QString& objeto) const
{
    const Ligacao* l = ligacao(objeto);
    return l && l->lista ? l->lista->recordCount() : -1;
}

QString TCamposTela::erroLista(const QString& objeto) const
{
    const Ligacao* l = ligacao(objeto);
    return l ? l->erro : QString();
}

// Reads the record by its index and leaves the dataset's cursor alone, unlike lista. Null for the
// blank row, an unread list or a key column the SELECT does not return.
Value TCamposTela::chaveEscolhida(const QString& objeto) const
{
    const Ligacao* l = ligacao(objeto);
    if (!l || !l->lista) return {};
    const auto* combo = qobject_cast<const QComboBox*>(l->editor);
    const int linha = combo ? combo->currentIndex() - 1 : -1;
    const int chave = l->lista->fieldIndex(l->campo.chaveLista);
    if (linha < 0 || linha >= l->lista->recordCount() || chave < 0) return {};
    return l->lista->row(linha)[size_t(chave)];
}

void TCamposTela::carregar()
{
    for (const auto& l : FLigacoes) {
        const TCampoTela& c = l->campo;
        const Value v = FRegistro.valor(c.coluna, c.tabela);
        QWidget* e = l->editor;
        if (auto* data = qobject_cast<qv::ui::EditorData*>(e)) {
            if (v.isNull()) data->setDataHora(std::nullopt);
            else if (c.editor == TTipoEditor::Data) data->setData(v.asDate());
            else data->setDataHora(v.asDateTime());
        } else if (auto* linha = qobject_cast<QLineEdit*>(e)) {
            if (c.editor == TTipoEditor::Senha)
                linha->clear();  // a stored password is never shown
            else if (c.editor == TTipoEditor::Numero && !v.isNull())
                linha->setText(QString::fromStdString(v.asCurrency().toString(2, ',')));
            else if (c.editor == TTipoEditor::Moeda && !v.isNull())
                linha->setText(qv::formatarMoeda(v.asCurrency()));
            else if (linha->text() != v.asString())
                linha->setText(v.asString());  // unchanged: the cursor stays where the user put it
            // A mask is typed from its first position.
            if (c.editor == TTipoEditor::Mascara) linha->setCursorPosition(0);
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(e)) {
            if (memo->toPlainText() != v.asString()) memo->setPlainText(v.asString());
        } else if (auto* hora = qobject_cast<QTimeEdit*>(e)) {
            hora->setTime(v.isNull() ? QTime(0, 0) : v.asTime());
        } else if (auto* caixa = qobject_cast<QCheckBox*>(e)) {
            // A null or any value other than valorMarcado shows as unticked.
            caixa->setChecked(!v.isNull() && v.matches(c.valorMarcado));
        } else if (qobject_cast<QComboBox*>(e)) {
            escolherNaLista(*l, v);
        }
        // Taken from the row, because the editor cannot tell: a missing time shows as 00:00 and a
        // missing mark as unticked. descarregar uses it to write those values even when the user
        // leaves them as shown.
        l->vazio = v.isNull();
        if (const auto* linha = qobject_cast<const QLineEdit*>(e)) l->textoMostrado = linha->text();
        // The editor is read back at once, so `mostrado` is what it would store and not what the
        // row holds. If the row's key 7 is not in its list, the combo stands on the blank row and
        // `mostrado` is null; on saving null equals null, and 7 stays in the row.
        try {
            l->mostrado = valorDoEditor(c.objeto);
        } catch (const qv::fb::Error&) {
            l->mostrado.reset();  // shown as nothing it could store: written as it stands
        }
    }
}

// Selects the choice with the given key, or the blank row when the key is null or not found. A
// list that accepts the row's key may be read again on the way.
void TCamposTela::escolherNaLista(Ligacao& l, const Value& chave)
{
    auto* combo = qobject_cast<QComboBox*>(l.editor);
    // Asked before and after a possible new read, so it has to look in l.lista as it is at that
    // moment.
    const auto indice = [&l, &chave] {
        const int coluna = l.lista ? l.lista->fieldIndex(l.campo.chaveLista) : -1;
        for (int i = 0; !chave.isNull() && coluna >= 0 && i < l.lista->recordCount(); ++i)
            if (l.lista->row(i)[size_t(coluna)].matches(chave)) return i + 1;
        return 0;
    };
    if (listaComAtual(l.campo)) {
        // The row's key joins the choices only while it is not one of them.
        const bool jaLida = !l.atual.isNull() && l.atual.matches(chave);
        // Say key 7 is not among the choices: indice() is 0, 7 becomes the wanted key and the list
        // is read with it. On the next load of that row 7 is found, but only because of that read;
        // jaLida keeps it wanted, where indice() alone would drop it and lose the choice. A row
        // with the ordinary key 3 then gives null, and the list is asked without 7.
        const Value desejada = !chave.isNull() && (jaLida || indice() == 0) ? chave : Value();
        if (!desejada.matches(l.atual)) {
            l.atual = desejada;
            preencherLista(l, l.parametros);
        }
    }
    combo->setCurrentIndex(indice());
}

// The callback should put the row into editing and answer whether it did. With none set, a key in
// a read-only field is left to the editor.
void TCamposTela::setAoDigitar(std::function<bool()> aoDigitar)
{
    FAoDigitar = std::move(aoDigitar);
}

bool TCamposTela::podeDigitar(const QWidget* editor) const
{
    // Only a row that is loaded and not yet being edited can be taken into editing by a key.
    if (!FAoDigitar || !somenteLeitura(editor) || !FRegistro.temRegistro() || FRegistro.emEdicao()) return false;
    // A field for inserting only is refused too: the loaded row would be edited, not inserted, and
    // habilitar would keep that field locked.
    for (const auto& l : FLigacoes)
        if (l->editor == editor) return !l->campo.somenteLeitura && !l->campo.somenteInclusao;
    return false;
}

// What the editor holds now, as its column would store it; throws TCampoRecusado when the entry
// cannot be converted. A blank line gives null and not an empty text, except for a password, which
// is returned exactly as typed. An unknown name gives null.
Value TCamposTela::valorDoEditor(const QString& objeto) const
{
    const Ligacao* l = ligacao(objeto);
    if (!l) return {};
    const TCampoTela& c = l->campo;
    QWidget* e = l->editor;
    if (auto* data = qobject_cast<qv::ui::EditorData*>(e)) {
        if (!data->valido()) throw TCampoRecusado(data->textoInvalido(c.rotulo), c.objeto);
        if (c.editor == TTipoEditor::Data) return data->data() ? Value(*data->data()) : Value();
        return data->dataHora() ? Value(*data->dataHora()) : Value();
    }
    if (auto* linha = qobject_cast<QLineEdit*>(e)) {
        QString texto = linha->text();
        // Has to come before the blank test: an empty masked field still reads as its separators,
        // such as "..-", and would count as filled.
        if (c.editor == TTipoEditor::Mascara) texto = soDigitos(texto);
        if (c.editor == TTipoEditor::Senha) return texto;
        if (texto.trimmed().isEmpty()) return {};
        if (c.editor == TTipoEditor::Inteiro) return lerInteiro(c, texto);
        if (c.editor == TTipoEditor::Numero || c.editor == TTipoEditor::Moeda) return lerValor(c, texto);
        return texto;
    }
    if (auto* memo = qobject_cast<QPlainTextEdit*>(e)) {
        const QString texto = memo->toPlainText();
        return texto.isEmpty() ? Value() : Value(texto);
    }
    if (auto* hora = qobject_cast<QTimeEdit*>(e)) return hora->time();
    if (auto* caixa = qobject_cast<QCheckBox*>(e)) return caixa->isChecked() ? c.valorMarcado : c.valorDesmarcado;
    if (qobject_cast<QComboBox*>(e)) return chaveEscolhida(objeto);
    return {};
}

void TCamposTela::descarregar()
{
    // All editors are converted before the first value is written. If the third field is refused,
    // the exception leaves the loop with the row untouched, not with the first two already
    // changed.
    std::vector<std::pair<const TCampoTela*, Value>> mudados;
    for (const auto& l : FLigacoes) {
        const TCampoTela& c = l->campo;
        if (c.somenteLeitura || (c.somenteInclusao && !FRegistro.inserindo())) continue;
        // An untouched password keeps what is stored.
        if (c.editor == TTipoEditor::Senha) continue;
        // A text left as shown keeps the stored value unread, also one its field would now
        // refuse (stored before the field checked it).
        if (const auto* linha = qobject_cast<const QLineEdit*>(l->editor);
            linha && !l->vazio && linha->text() == l->textoMostrado)
            continue;
        Value valor = valorDoEditor(c.objeto);
        // Unchanged since shown: the stored value stays, also one the editor cannot show (a
        // key of an inactive row, seconds of a time); an editor that offers a value where the
        // row has none (an unticked box) still writes it.
        if (l->mostrado && valor == *l->mostrado && !(l->vazio && !valor.isNull())) continue;
        mudados.emplace_back(&c, std::move(valor));
    }
    for (const auto& [c, valor] : mudados) FRegistro.definirValor(c->coluna, valor, c->tabela);
}

// The range is the narrowest of the column's own and the field's `minimo` and `maximo`: a column
// of -32768 to 32767 with a field of 1 to 31 accepts 1 to 31, and the refusal names those bounds.
Value TCamposTela::lerInteiro(const TCampoTela& c, const QString& texto) const
{
    std::int64_t menor = std::numeric_limits<std::int64_t>::min();
    std::int64_t maior = std::numeric_limits<std::int64_t>::max();
    // Only a column without decimals gives bounds comparable with a whole number. With scale 2, a
    // maxUnits of 999 would mean 9.99, not 999.
    if (const qv::fb::ColumnRule* regra = FRegistro.regraDoCampo(c); regra && regra->exact && regra->scale == 0) {
        menor = regra->minUnits;
        maior = regra->maxUnits;
    }
    if (c.minimo) menor = std::max(menor, *c.minimo);
    if (c.maximo) maior = std::min(maior, *c.maximo);
    static const QRegularExpression forma(QStringLiteral("^-?\\d+$"));
    const QString t = texto.trimmed();
    // The form is tested apart from the size, so "12a" is told as no number, while twenty nines,
    // which toLongLong cannot hold, are told as out of range.
    if (!forma.match(t).hasMatch()) throw TCampoRecusado(MsgCadastro::kNumeroInvalido.arg(c.rotulo, t), c.objeto);
    bool cabe = false;
    const qlonglong n = t.toLongLong(&cabe);
    if (!cabe || n < menor || n > maior)
        throw TCampoRecusado(MsgCadastro::kNumeroForaDaFaixa.arg(c.rotulo).arg(menor).arg(maior), c.objeto);
    return Value(std::int64_t(n));
}

Value TCamposTela::lerValor(const TCampoTela& c, const QString& texto) const
{
    // Starts from the general money limit and can only go down. maxUnits counts the column's
    // smallest decimals: with scale 2, 99999 units lower the limit to 999.99. A column with fewer
    // than 4 decimals and more units than the limit's raw number is skipped without converting it.
    qv::Currency maior = qv::kMaiorValorMoeda;
    // A column narrower than the money columns lowers the bound; a wider one cannot raise it.
    if (const qv::fb::ColumnRule* regra = FRegistro.regraDoCampo(c);
        regra && regra->exact && regra->scale >= 0 && regra->scale <= 18
        && (regra->scale >= 4 || regra->maxUnits <= maior.raw()))
        maior = std::min(maior, qv::Currency::fromScaled(regra->maxUnits, regra->scale));
    // The lowered limit serves both the reading and the message, so the user is told the bound
    // that was really applied.
    const qv::TLeituraMoeda lido = qv::lerMoedaDigitada(texto, false, maior);
    if (!lido.valor) throw TCampoRecusado(qv::msgMoedaRecusada(c.rotulo, texto, lido.recusa, maior), c.objeto);
    return *lido.valor;
}

// Each field follows its own table's dataset, so a dependent without a row being edited stays
// locked while the main row is open for editing. The state is set once and not watched: call this
// again whenever the record changes state, also from the typing callback.
void TCamposTela::habilitar()
{
    for (const auto& l : FLigacoes) {
        const TCampoTela& c = l->campo;
        const qv::fb::DataSet* ds = FRegistro.dataSetDaTabela(c.tabela);
        const bool editando = ds && (ds->state() == qv::fb::DataSet::State::Edit
                                     || ds->state() == qv::fb::DataSet::State::Insert);
        const bool pode = editando && !c.somenteLeitura && (!c.somenteInclusao || FRegistro.inserindo());
        if (auto* linha = qobject_cast<QLineEdit*>(l->editor))
            linha->setReadOnly(!pode);
        else if (auto* memo = qobject_cast<QPlainTextEdit*>(l->editor))
            memo->setReadOnly(!pode);
        else if (auto* hora = qobject_cast<QTimeEdit*>(l->editor))
            hora->setReadOnly(!pode);
        else
            l->editor->setEnabled(pode);
        // What cannot be typed into looks so.
        // A palette, not a style sheet: a cleared sheet leaves its colour on a memo's viewport.
        if (!qobject_cast<QCheckBox*>(l->editor) && !qobject_cast<QComboBox*>(l->editor)) {
            QPalette cores = l->editor->palette();
            // The normal colour is asked of the application, since the editor's own palette may
            // still hold the grey of an earlier call.
            cores.setColor(QPalette::Base, pode ? QApplication::palette(l->editor).color(QPalette::Base) : kFundoLeitura);
            l->editor->setPalette(cores);
        }
    }
}

// Goes by the order in which the editors were created and answers false when none can be edited.
// Run habilitar first, as it decides which ones qualify.
bool TCamposTela::focarPrimeiro()
{
    for (const auto& l : FLigacoes) {
        QWidget* e = l->editor;
        // Visibility is tested against the window, so this also works before the window is shown,
        // while a field on a hidden page is passed over.
        if (!e->isEnabled() || !e->isVisibleTo(e->window()) || somenteLeitura(e)) continue;
        e->setFocus(Qt::OtherFocusReason);
        return true;
    }
    return false;
}
