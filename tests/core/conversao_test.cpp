#include "core/un_conversao.h"
#include "tests/platform/ini/qstring_print.h"
#include "tests/support/conversao_helpers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <utility>

namespace {

using qv::ConversionError;

using qv::test::orConversionError;
using qv::test::q;

TEST(ConversoesDeTexto, InteiroELogicoSeguemARegraDaPlataforma)
{
    struct Case {
        const char* name;
        const char* text;
        std::optional<int> integer;  // nullopt: conversion error
        std::optional<bool> boolean;
    };
    const Case cases[] = {
        {"zero", "0", 0, false},
        {"one", "1", 1, true},
        {"zeros only are false", "000", 0, false},
        {"negative zero", "-0", 0, false},
        {"negative number is true", "-5", -5, true},
        {"plus sign", "+7", 7, true},
        {"largest int", "2147483647", 2147483647, true},
        {"smallest int", "-2147483648", -2147483647 - 1, true},
        {"beyond int is still a whole number for booleans", "2147483648", std::nullopt, true},
        {"very long zero", "0000000000000000000000000", 0, false},
        {"very long number", "1000000000000000000000000", std::nullopt, true},
        {"TRUE upper", "TRUE", std::nullopt, true},
        {"true lower", "true", std::nullopt, true},
        {"False mixed", "fAlSe", std::nullopt, false},
        {"empty", "", std::nullopt, std::nullopt},
        {"leading blank", " 1", std::nullopt, std::nullopt},
        {"trailing blank", "1 ", std::nullopt, std::nullopt},
        {"blank around word", " TRUE", std::nullopt, std::nullopt},
        {"yes is no boolean", "yes", std::nullopt, std::nullopt},
        {"abbreviation", "T", std::nullopt, std::nullopt},
        {"decimal fraction", "1.5", std::nullopt, std::nullopt},
        {"decimal comma", "1,0", std::nullopt, std::nullopt},
        {"hexadecimal", "0x10", std::nullopt, std::nullopt},
        {"hexadecimal dollar", "$10", std::nullopt, std::nullopt},
        {"sign alone", "-", std::nullopt, std::nullopt},
        {"two signs", "+-1", std::nullopt, std::nullopt},
        {"non-ASCII digit", "\xd9\xa3", std::nullopt, std::nullopt},
        {"letters after digits", "12abc", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = q(c.text);
        EXPECT_EQ(orConversionError([&] { return qv::textToInteger(text); }), c.integer);
        EXPECT_EQ(orConversionError([&] { return qv::textToBoolean(text); }), c.boolean);
    }
}

TEST(ConversoesDeTexto, OErroCitaOTexto)
{
    try {
        qv::textToInteger(q("12a"));
        FAIL() << "no conversion error";
    } catch (const ConversionError& e) {
        EXPECT_EQ(e.text(), q("'12a' não é um valor inteiro válido"));
    }
    try {
        qv::textToBoolean(q("sim"));
        FAIL() << "no conversion error";
    } catch (const ConversionError& e) {
        EXPECT_EQ(e.text(), q("'sim' não é um valor lógico válido"));
    }
}

TEST(ConversoesDeTexto, ChaveDeLinhaEmTexto)
{
    struct Case {
        const char* name;
        const char* text;
        std::optional<std::int64_t> key;
    };
    const Case cases[] = {
        {"plain", "42", 42},
        {"blanks around", "  42 \t", 42},
        {"beyond 32 bits", "5000000000", 5000000000LL},
        {"negative", "-7", -7},
        {"blank", "   ", std::nullopt},
        {"empty", "", std::nullopt},
        {"not a number", "i0000001", std::nullopt},
        {"beyond 64 bits", "99999999999999999999", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(qv::textToKey(q(c.text)), c.key);
    }
}

}  // namespace
