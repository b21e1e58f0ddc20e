#pragma once
// A private CUPS server for one test: cupsd in the foreground on a socket in a temporary
// folder, with one raw queue "Fila" whose job files are kept so that tests can read the
// bytes each job carried. The calling thread's CUPS client is pointed at it meanwhile.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace qv::test {

class ServidorCups {
public:
    ServidorCups();
    ~ServidorCups();
    ServidorCups(const ServidorCups&) = delete;
    ServidorCups& operator=(const ServidorCups&) = delete;

    // Empty when the server runs; otherwise why it could not be started.
    const QString& indisponivel() const { return m_motivo; }
    static QString fila() { return QStringLiteral("Fila"); }

    struct Trabalho {
        QString titulo;
        QString formato;
        QByteArray dados;
    };
    // The queue's jobs, oldest first.
    std::vector<Trabalho> trabalhos() const;

private:
    QTemporaryDir m_dir;
    QProcess m_cupsd;
    QString m_motivo;
};

}  // namespace qv::test
