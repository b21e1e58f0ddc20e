#include "platform/ui/qt/editor_data.h"

#include "platform/ui/msgbox.h"

#include <QAction>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace qv::ui {
namespace {

QIcon iconeCalendario()
{
    QPixmap figura(16, 16);
    figura.fill(Qt::transparent);
    QPainter p(&figura);
    p.setPen(QColor(60, 60, 60));
    p.drawRect(1, 2, 13, 12);
    p.fillRect(2, 3, 12, 3, QColor(70, 110, 170));
    for (int y = 8; y <= 12; y += 3)
        for (int x = 3; x <= 12; x += 3) p.drawPoint(x, y);
    return QIcon(figura);
}

}  // namespace

EditorData::EditorData(QWidget* parent, Tipo tipo) : QLineEdit(parent), m_tipo(tipo)
{
    // Digits and the separators people type; the value is read when the field is left.
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9/.: -]{0,19}")), this));
    setPlaceholderText(tipo == Tipo::Data ? QStringLiteral("dd/mm/aaaa") : QStringLiteral("dd/mm/aaaa hh:mm"));
    QAction* abrir = addAction(iconeCalendario(), QLineEdit::TrailingPosition);
    abrir->setToolTip(QStringLiteral("Calendário (F4)"));
    connect(abrir, &QAction::triggered, this, &EditorData::abrirCalendario);
    connect(this, &QLineEdit::editingFinished, this, &EditorData::normalizar);
    const int largura = fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000 00:00")) + 44;
    setMinimumWidth(tipo == Tipo::Data ? largura - fontMetrics().horizontalAdvance(QStringLiteral(" 00:00")) : largura);
}

bool EditorData::valido() const
{
    return m_tipo == Tipo::Data ? lerData(text()).valido() : lerDataHora(text()).valido();
}

QString EditorData::textoInvalido(const QString& rotulo) const
{
    return textoDataInvalida(rotulo, text(), placeholderText());
}

std::optional<QDate> EditorData::data() const
{
    if (m_tipo == Tipo::DataHora) {
        const auto dh = dataHora();
        return dh ? std::optional<QDate>(dh->date()) : std::nullopt;
    }
    return lerData(text()).valor;
}

std::optional<QDateTime> EditorData::dataHora() const
{
    if (m_tipo == Tipo::Data) {
        const auto d = data();
        return d ? std::optional<QDateTime>(QDateTime(*d, QTime(0, 0))) : std::nullopt;
    }
    return lerDataHora(text()).valor;
}

void EditorData::setData(const std::optional<QDate>& valor)
{
    setDataHora(valor ? std::optional<QDateTime>(QDateTime(*valor, QTime(0, 0))) : std::nullopt);
}

void EditorData::setDataHora(const std::optional<QDateTime>& valor)
{
    if (!valor || !valor->isValid()) setText(QString());
    else setText(m_tipo == Tipo::Data ? formatarData(valor->date()) : formatarDataHora(*valor));
}

void EditorData::normalizar()
{
    // A valid value reads as it is stored; an invalid one stays for the operator to mend.
    if (m_tipo == Tipo::Data) {
        if (const auto d = data()) setData(d);
    } else if (const auto dh = dataHora()) {
        setDataHora(dh);
    }
}

void EditorData::abrirCalendario()
{
    if (isReadOnly() || !isEnabled()) return;
    auto* janela = new QWidget(this, Qt::Popup);
    janela->setAttribute(Qt::WA_DeleteOnClose);
    m_calendario = new QCalendarWidget(janela);
    m_calendario->setObjectName(QStringLiteral("calendario"));
    m_calendario->setGridVisible(true);
    auto* layout = new QVBoxLayout(janela);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_calendario);
    m_calendario->setSelectedDate(data().value_or(QDate::currentDate()));
    connect(m_calendario, &QCalendarWidget::activated, this, &EditorData::escolher);
    connect(m_calendario, &QCalendarWidget::clicked, this, &EditorData::escolher);
    janela->adjustSize();
    janela->move(mapToGlobal(QPoint(0, height())));
    janela->show();
    m_calendario->setFocus();
}

void EditorData::escolher(const QDate& escolhida)
{
    // A date and time keeps its time.
    const QTime hora = dataHora() ? dataHora()->time() : QTime(0, 0);
    setDataHora(QDateTime(escolhida, hora));
    if (m_calendario) m_calendario->window()->close();
    m_calendario = nullptr;
    setFocus();
    // A day picked is an edit by the operator, as typing is.
    emit textEdited(text());
}

void EditorData::keyPressEvent(QKeyEvent* event)
{
    const bool abrir = (event->key() == Qt::Key_F4 && event->modifiers() == Qt::NoModifier)
                       || (event->key() == Qt::Key_Down && event->modifiers() == Qt::AltModifier);
    if (abrir) {
        abrirCalendario();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

bool datasValidas(const std::vector<std::pair<EditorData*, QString>>& campos)
{
    for (const auto& [campo, rotulo] : campos) {
        if (campo->valido()) continue;
        showMessage(MsgKind::Warning, MsgButtons::Ok, campo->textoInvalido(rotulo));
        campo->setFocus();
        return false;
    }
    return true;
}

}  // namespace qv::ui
