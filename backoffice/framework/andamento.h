#pragma once
// Work on a window's thread that may last (a report laid out, printed or written): the busy
// cursor at once, a progress window once the work has lasted a moment, window-modal so that
// the window starts nothing else meanwhile, and the thread's events handled between steps so
// that every window keeps repainting and the progress can be cancelled.

#include <QElapsedTimer>
#include <QProgressDialog>

#include <chrono>

class QWidget;

// Thrown by TAndamento::passo when the work was cancelled (or the program is ending).
class TAndamentoCancelado {};

class TAndamento {
public:
    // Work shorter than this shows no progress window.
    static constexpr std::chrono::milliseconds kAntesDoAndamento{250};
    // How often the events are handled while the work goes on.
    static constexpr std::chrono::milliseconds kEntreEventos{40};

    TAndamento(QWidget* janela, const QString& texto, bool cancelavel);
    ~TAndamento();
    TAndamento(const TAndamento&) = delete;
    TAndamento& operator=(const TAndamento&) = delete;

    // One step of the work: `feitos` of `total` done. Throws TAndamentoCancelado once the
    // progress window was cancelled or closed.
    void passo(int feitos, int total);
    bool mostrado() const { return m_mostrado; }

private:
    QProgressDialog m_dialogo;
    QElapsedTimer m_inicio;
    QElapsedTimer m_eventos;  // since the events were last handled
    bool m_mostrado = false;
    bool m_cancelavel;
};
