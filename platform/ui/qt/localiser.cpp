#include "platform/ui/qt/localiser.h"

#include "platform/ini/file_io.h"
#include "platform/ini/ini_document.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QWidget>

namespace qv::ui {
namespace {

const QString kEveryWindow = QStringLiteral("*");
const QString kCaption = QStringLiteral("Caption");

void setTextOf(QObject& target, const QString& text)
{
    if (auto* button = qobject_cast<QAbstractButton*>(&target)) {
        button->setText(text);
    } else if (auto* label = qobject_cast<QLabel*>(&target)) {
        label->setText(text);
    } else if (auto* group = qobject_cast<QGroupBox*>(&target)) {
        group->setTitle(text);
    } else if (auto* action = qobject_cast<QAction*>(&target)) {
        action->setText(text);
    } else if (auto* widget = qobject_cast<QWidget*>(&target)) {
        widget->setWindowTitle(text);
    }
}

}  // namespace

bool Localiser::load(const QString& langIniPath)
{
    const auto bytes = qv::ini::readWholeFile(langIniPath);
    if (!bytes) return false;
    const auto document = qv::ini::IniDocument::parse(*bytes);
    std::map<QString, Texts> sections;
    for (const QString& section : document.sections()) sections[section.toUpper()] = document.entries(section);
    m_sections = std::move(sections);
    return true;
}

void Localiser::setActive(bool active)
{
    if (active == m_active) return;
    m_active = active;
    if (!qApp) return;
    if (active) {
        qApp->installEventFilter(this);
    } else {
        qApp->removeEventFilter(this);
    }
}

void Localiser::apply(QWidget& window) const
{
    for (const QString& name : {kEveryWindow, window.objectName().toUpper()}) {
        const auto section = m_sections.find(name);
        if (section == m_sections.end()) continue;
        for (const auto& [key, text] : section->second) {
            if (key.compare(kCaption, Qt::CaseInsensitive) == 0) {
                window.setWindowTitle(text);
            } else if (QObject* target = window.findChild<QObject*>(key)) {
                setTextOf(*target, text);
            }
        }
    }
}

bool Localiser::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->isWindow()) apply(*widget);
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace qv::ui
