#pragma once
// Printer models by the names of the settings, and the bytes each one is sent.

#include "platform/escpos/tags.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace qv::escpos {

enum class Modelo {
    Texto,     // plain text lines, no commands: "TEXTO"
    Bematech,  // "BEMATECH"
    Epson,     // "EPSON"
    Daruma,    // "DARUMA"
    Elgin,     // "ELGIN" (Vox dialect)
    Diebold,   // "DIEBOLD"
};

// The model a settings name stands for (exact upper-case names); none for any other name.
std::optional<Modelo> modeloPorNome(const QString& nome);

// The bytes of the commands for the model: text in Windows-1252, lines of at most `colunas`
// characters aligned by the printer (plain text: padded with blanks, lines ended by CR LF).
QByteArray codificar(const std::vector<Comando>& comandos, Modelo modelo, int colunas);

// The model's cash drawer pulse (empty for plain text).
QByteArray pulsoGaveta(Modelo modelo);

}  // namespace qv::escpos
