#pragma once
// A receipt printer whose port is memory: each job's bytes are kept in order, and a job or
// the activation can be made to fail.

#include "platform/escpos/impressora.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace qv::test {

class ImpressoraBuffer {
public:
    ImpressoraBuffer();

    qv::escpos::Impressora& impressora() { return m_impressora; }

    // One entry per job, in order; activations open no job.
    std::vector<QByteArray> trabalhos() const;
    // Every port text the printer opened, activations included.
    QStringList portasAbertas() const;

    // Every later open fails (the printer cannot be reached).
    void falharAoAbrir(bool falhar);
    // The job of that index (0 = the next one written, counting from now) fails while writing.
    void falharNoTrabalho(int indice);

    struct Estado;  // shared with the ports it opens

private:
    std::shared_ptr<Estado> m_estado;
    qv::escpos::Impressora m_impressora;
};

}  // namespace qv::test
