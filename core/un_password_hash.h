#pragma once
// Stored passwords: salted Argon2id hashes in the library's self-describing text form, the
// check of a typed password against what a user row holds, and drawn passwords.

#include <QString>

// The stored form of a password: "$argon2id$..." with a fresh random salt, at most 127
// characters. Throws std::runtime_error when the hash cannot be made (out of memory),
// so that a caller never stores an empty or clear value by mistake.
QString hashSenha(const QString& senha);

// Whether the stored value is in the hashed form (begins with "$argon2id$").
bool ehSenhaHash(const QString& stored);

// A hashed value verifies by the library; a value written before passwords were hashed
// verifies by plain equality with the typed text.
bool senhaConfere(const QString& stored, const QString& typed);

// `tamanho` characters drawn uniformly by the library's generator from lower-case letters
// and digits, leaving out those read alike ("i", "l", "o", "0", "1"): about 5 bits each.
QString sortearSenha(int tamanho);
