/*
 * Checks the henry8x framing and message texts against expected values written out by hand.
 * montarPacote() turns a text into a frame, FrameReader turns a byte stream back into texts, and
 * parseMessage() followed by parseOnlineRequest() splits a text into typed fields. The reader
 * tests build a stream, feed it in chosen pieces, take the texts and then look at what was dropped
 * or is still held. Times are handed to feed() and expire() as values, so the tests of the frame
 * wait run without sleeping.
 */
#include "service/henry8x_protocol.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

using namespace std::string_view_literals;
namespace h = qv::service::henry8x;

namespace {

// The size is passed on explicitly because frames hold zero bytes: the length 02 00 would end a C
// string early. Callers write sv literals for the same reason.
QByteArray bytes(std::string_view raw)
{
    return QByteArray(raw.data(), static_cast<qsizetype>(raw.size()));
}

QByteArray repeated(std::string_view piece, int times)
{
    QByteArray out;
    for (int i = 0; i < times; ++i)
        out.append(bytes(piece));
    return out;
}

// Takes texts until the reader has none ready. The loop tests the optional and not the string, so
// a frame with an empty text is collected like the others instead of ending the loop.
std::vector<QString> drain(h::FrameReader& reader)
{
    std::vector<QString> texts;
    while (auto text = reader.takeText())
        texts.push_back(*text);
    return texts;
}

// Reads a stream with a reader of its own. Whatever is left unfinished or was dropped goes away
// with that reader, so tests that look at discarded bytes build the reader themselves.
std::vector<QString> readAll(const QByteArray& stream, h::FrameReader::Limits limits = {})
{
    h::FrameReader reader(limits);
    reader.feed(stream);
    return drain(reader);
}

// Day, month and the two-digit year all differ (05, 03, 24), so a swapped order in a written or
// parsed date shows up as a failure.
const QDateTime kEventTime(QDate(2024, 3, 5), QTime(14, 7, 9));

}  // namespace

// Every message the service writes, and the bare frame cases, against frames written out
// byte by byte; each frame must also read back to its text.
TEST(Henry8XFrame, MessagesBuildAndReadByteForByte)
{
    // Five characters 60 times make 300, which is 0x012C and goes out as 2C 01. Each character
    // occurs an even number of times and cancels out of the XOR, so the expected check byte is
    // just 2C ^ 01 = 2D.
    const QString accented300 = QString::fromUtf8("Ação ").repeated(60);
    // A frame is the start byte 02, the text length in two bytes with the low one first, the
    // Latin-1 text, a check byte and the end byte 03. The check is the XOR of the length and text
    // bytes: for "AB", 02 ^ 00 ^ 41 ^ 42 = 01. The literals are split because a hex escape takes
    // in every hex digit after it, so the A and B of "AB" would otherwise become part of the
    // escape before them.
    const struct {
        const char* name;
        QString text;
        QByteArray frame;
    } cases[] = {
        {"worked example", QStringLiteral("AB"), bytes("\x02\x02\x00" "AB" "\x01\x03"sv)},
        {"empty text", QString(), bytes("\x02\x00\x00\x00\x03"sv)},
        {"grant", h::grantMessage(QStringLiteral("01"), 1),
         bytes("\x02\x20\x00" "01+REON+00+1]3]L I B E R A D O]1" "\x48\x03"sv)},
        {"grant at exit reader 10 answers the request's index", h::grantMessage(QStringLiteral("07"), 6),
         bytes("\x02\x20\x00" "07+REON+00+6]3]L I B E R A D O]1" "\x49\x03"sv)},
        {"deny with an accented letter sends one byte 0xE3",
         h::denyMessage(QStringLiteral("07"), QString::fromUtf8("Valide o cartão"), 1),
         bytes("\x02\x21\x00" "07+REON+00+30]3]Valide o cart" "\xE3" "o]1" "\x93\x03"sv)},
        {"error answer", h::onlineErrorMessage(),
         bytes("\x02\x29\x00" "01+REON+00+30]3]ERRO ONLINE QUADRIVOSRV]1" "\x18\x03"sv)},
        {"clock in two-digit year", h::clockMessage(kEventTime),
         bytes("\x02\x2C\x00" "01+EH+00+05/03/24 14:07:09]00/00/00]00/00/00" "\x20\x03"sv)},
        {"card list entry", h::cardListEntryMessage(42, QStringLiteral("1234567890")),
         bytes("\x02\x5B\x00" "01+ECAR+00+1+A[42[1234567890[01/01/2000 00:00:01[31/12/2020 23:59:59"
               "[1[1[0[[[[BM[2[1[1[0[[0" "\x6D\x03"sv)},
        {"300 characters: both length bytes enter the check", accented300,
         bytes("\x02\x2C\x01"sv) + repeated("A\xE7\xE3o "sv, 60) + bytes("\x2D\x03"sv)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Compared as spaced hex so that a failure prints readable bytes.
        EXPECT_EQ(h::montarPacote(c.text).toHex(' '), c.frame.toHex(' '));
        EXPECT_EQ(readAll(c.frame), std::vector<QString>{c.text});
    }
}

// The text has five UTF-16 units but four characters, so a length taken from the QString would say
// 5 while four bytes follow. The check is taken over the replaced bytes: 04 ^ 61 ^ 3F ^ 62 ^ 3F =
// 07.
TEST(Henry8XFrame, CharactersOutsideLatin1GoOutAsOneQuestionMarkEach)
{
    // A euro sign and a character outside the basic plane (two UTF-16 units) are each one
    // character: the length must count the bytes actually sent.
    const QString text = QString::fromUtf8("a€b\U0001F600");
    EXPECT_EQ(h::montarPacote(text).toHex(' '), bytes("\x02\x04\x00" "a?b?" "\x07\x03"sv).toHex(' '));
}

TEST(Henry8XFrame, LengthLimitOfTheTwoLengthBytes)
{
    // 65535 characters is the most two length bytes can express, FF FF. One more would wrap to 00
    // 00, so building that frame has to throw.
    const QByteArray longest = h::montarPacote(QString(h::kMaxTextLength, u'z'));
    EXPECT_EQ(longest.size(), h::kMaxTextLength + h::kFrameOverhead);
    EXPECT_EQ(longest.mid(1, 2), bytes("\xFF\xFF"sv));
    EXPECT_THROW(h::montarPacote(QString(h::kMaxTextLength + 1, u'z')), h::ProtocolError);
}

// The index is the first two characters of a message and the command starts right after it. One of
// another length would move the command, and a separator or control character inside it would
// change how the answer is split.
TEST(Henry8XMessages, AnswersRefuseAnIndexThatWouldShiftTheirFields)
{
    for (const QString& index : {QString(), QStringLiteral("1"), QStringLiteral("012"), QStringLiteral("0]"),
                                 QStringLiteral("+1"), QStringLiteral("[0"), QStringLiteral("0\x01")}) {
        SCOPED_TRACE(index.toStdString());
        EXPECT_THROW(h::grantMessage(index, 1), h::ProtocolError);
        EXPECT_THROW(h::denyMessage(index, QStringLiteral("Acesso negado"), 1), h::ProtocolError);
    }
}

TEST(Henry8XMessages, ValuesCannotAddFieldsOfTheirOwn)
{
    // A deny still goes out, its separators blanked; a card number cannot be altered, so it is refused.
    EXPECT_EQ(h::denyMessage(QStringLiteral("03"), QStringLiteral("A]B[C+D"), 1),
              QStringLiteral("03+REON+00+30]3]A B C D]1"));
    // Each value carries one of the three separators. Blanking it would silently name a different
    // card, hence the exception where a deny text is merely altered.
    for (const QString& card : {QStringLiteral("12]1"), QStringLiteral("12[1"), QStringLiteral("12+1")}) {
        SCOPED_TRACE(card.toStdString());
        EXPECT_THROW(h::cardListEntryMessage(1, card), h::ProtocolError);
    }
    // A null time has no digits to write, so no clock message is built from it.
    EXPECT_THROW(h::clockMessage(QDateTime()), h::ProtocolError);
}

// Bytes arrive in whatever pieces the link gives.
TEST(Henry8XFrameReader, FrameSplitAtAnyPointIsDeliveredOnceWhenComplete)
{
    const QString first = QStringLiteral("01+REON+000+0]123]05/03/2024 14:07:09]0]0]3");
    const QString second = QString::fromUtf8("02+REON+000+1]çã");
    const QByteArray stream = h::montarPacote(first) + h::montarPacote(second);
    // The first text has 43 characters, so its frame ends at 48; the second frame takes 21 bytes
    // and the stream 69.
    const qsizetype firstEnd = h::montarPacote(first).size();

    // Both ends are included: cut 0 feeds nothing first and cut 69 feeds nothing afterwards, and
    // an empty feed must change nothing.
    for (qsizetype cut = 0; cut <= stream.size(); ++cut) {
        SCOPED_TRACE(cut);
        h::FrameReader reader;
        reader.feed(stream.first(cut));
        const std::vector<QString> early = drain(reader);
        // Counts the frames wholly inside the first piece: none at cut 47, one from 48 to 68, two
        // at 69.
        EXPECT_EQ(early.size(), std::size_t(cut >= firstEnd) + std::size_t(cut == stream.size()));
        // The reader is between frames at just three cuts: before the first byte, between the two
        // frames and at the end.
        EXPECT_EQ(reader.inFrame(), cut != 0 && cut != firstEnd && cut != stream.size());
        reader.feed(stream.sliced(cut));
        std::vector<QString> all = early;
        for (const QString& text : drain(reader))
            all.push_back(text);
        // Texts taken before and after the second piece are joined, so a frame delivered twice or
        // lost at the cut would show.
        EXPECT_EQ(all, (std::vector<QString>{first, second}));
        EXPECT_TRUE(reader.takeDiscarded().empty());
        EXPECT_EQ(reader.bufferedBytes(), 0);
    }
}

TEST(Henry8XFrameReader, ByteByByteAndMergedReadsGiveTheSameTexts)
{
    // The last text holds the start and end bytes themselves: the end of a frame follows from its
    // length, not from a search for 03. The 300 characters make the second length byte count as
    // well.
    const std::vector<QString> texts{QStringLiteral("A"), QString(), QString(300, u'q'), QStringLiteral("\x02\x03")};
    QByteArray stream;
    for (const QString& text : texts)
        stream += h::montarPacote(text);

    EXPECT_EQ(readAll(stream), texts);

    h::FrameReader reader;
    std::vector<QString> oneByOne;
    for (const char byte : stream) {
        // The view covers the loop's own variable, which the next turn replaces, so this works
        // only if the reader copies what it has to keep.
        reader.feed(QByteArrayView(&byte, 1));
        for (const QString& text : drain(reader))
            oneByOne.push_back(text);
    }
    EXPECT_EQ(oneByOne, texts);
}

TEST(Henry8XFrameReader, NothingOrATruncatedFrameGivesNoText)
{
    const QByteArray frame = h::montarPacote(QStringLiteral("AB"));
    // The frame for "AB" has 7 bytes. The sizes stop before anything, after the start byte, after
    // the length, after the text and after the check byte.
    for (qsizetype size : {0, 1, 3, 5, 6}) {
        SCOPED_TRACE(size);
        h::FrameReader reader;
        reader.feed(frame.first(std::min(size, frame.size() - 1)));
        EXPECT_FALSE(reader.takeText().has_value());
        // An unfinished frame is not an error yet: nothing is reported while its remaining bytes
        // may still come.
        EXPECT_TRUE(reader.takeDiscarded().empty());
    }
}

// A broken frame is dropped with the bytes up to the next start byte, and every good frame
// around it is still read.
TEST(Henry8XFrameReader, BrokenFramesAreDroppedAndTheGoodOnesAroundThemRead)
{
    using D = h::FrameReader::Discarded;
    const QString text = QStringLiteral("01+REON+000+1");
    const QByteArray good = h::montarPacote(text);
    // No start byte inside, so that the bytes after its own are dropped with it.
    const QByteArray abc = h::montarPacote(QStringLiteral("ABC"));
    // The frame for "ABC" has 8 bytes, with the check at 6 and the end byte at 7. The right check
    // is 43, so zero is certain to fail.
    QByteArray badCheck = abc;
    badCheck[6] = '\x00';
    QByteArray badEnd = abc;
    badEnd[7] = '\x04';
    // With 16 characters allowed, the cases test both sides of the limit: 16 is read, while 17 is
    // refused as soon as the length is known.
    const h::FrameReader::Limits small{.maxTextLength = 16, .maxBufferedBytes = 1024};
    const struct {
        const char* name;
        QByteArray stream;
        h::FrameReader::Limits limits;
        std::vector<QString> texts;
        // One entry stands for a whole run of dropped bytes: 23 stray characters give a single
        // BadStart of 23, not 23 entries.
        std::vector<D> discarded;
    } cases[] = {
        {"stray byte before a frame", bytes("\xFF"sv) + good, {}, {text}, {{h::FrameError::BadStart, 1}}},
        {"stray byte between frames", good + bytes("\x03"sv) + good, {}, {text, text}, {{h::FrameError::BadStart, 1}}},
        {"text bytes without framing", QByteArray("01+REON+000+0]1]2]3]4]5"), {}, {}, {{h::FrameError::BadStart, 23}}},
        {"corrupted check byte", good + badCheck + good, {}, {text, text}, {{h::FrameError::BadCheck, 8}}},
        {"end byte missing", badEnd + good, {}, {text}, {{h::FrameError::BadEnd, 8}}},
        {"declared length above the limit, dropped with its text at once",
         h::montarPacote(QString(17, u'x')) + good, small, {text}, {{h::FrameError::TooLong, 22}}},
        {"longest allowed text", h::montarPacote(QString(16, u'x')), small, {QString(16, u'x')}, {}},
        {"length 65535 over a short text", bytes("\x02\xFF\xFF"sv) + QByteArray(44, 'x') + bytes("\x00\x03"sv) + good,
         {.maxTextLength = 4096}, {text}, {{h::FrameError::TooLong, 49}}},
        {"truncated frame: the next one fills its length, the check byte fails at once", good.first(8) + good, {},
         {text}, {{h::FrameError::BadCheck, 8}}},
    };
    // In the truncated case, 8 of 13 text characters are missing. The next frame's first 8 bytes
    // fill them and its "O" (4F) lands where the check, here 02, is due. The reader must then go
    // back and search again from behind the failed start byte, or the good frame would be lost
    // with the broken one; so 8 bytes are dropped, not 17.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        h::FrameReader reader(c.limits);
        reader.feed(c.stream);
        EXPECT_EQ(drain(reader), c.texts);
        EXPECT_EQ(reader.takeDiscarded(), c.discarded);
        // Each stream ends on a frame boundary once the broken part is skipped, so nothing may be
        // left open.
        EXPECT_FALSE(reader.inFrame());
        for (const D& d : c.discarded)
            EXPECT_FALSE(h::describe(d.reason).isEmpty());
    }
}

// A frame whose length promises more than comes holds the requests behind it no longer than
// the wait: then it is dropped and they are read, whether they came in the same read, in
// later ones or byte by byte.
TEST(Henry8XFrameReader, FrameThatNeverEndsIsDroppedAfterTheWaitAndWhatFollowsRead)
{
    using namespace std::chrono_literals;
    // An arbitrary origin: only differences from it matter, since each call below is given its
    // time.
    const h::FrameReader::Clock::time_point t0{};
    const h::FrameReader::Limits limits{.maxTextLength = 4096, .maxBufferedBytes = 64 * 1024, .maxFrameWait = 300ms};
    const QString request = QStringLiteral("07+REON+000+0]123]05/03/2024 14:07:09]0]0]3");
    const QByteArray good = h::montarPacote(request);
    // 46 bytes without a start byte, so after the drop the search runs through them to the next
    // request.
    const QByteArray tail = QByteArray(44, 'x') + bytes("\x00\x03"sv);
    const struct {
        const char* name;
        QByteArray broken;
        int requests;          // good frames sent after it, 50 ms apart
        bool byteByByte;       // the first of them one byte at a time
    } cases[] = {
        {"truncated request, nothing after it for a while", good.first(20), 0, false},
        {"length 255 over a short text", bytes("\x02\xFF\x00"sv) + tail, 1, false},
        {"length 4000 over a short text, several requests behind it", bytes("\x02\xA0\x0F"sv) + tail, 4, false},
        {"length 4000, the request behind it byte by byte", bytes("\x02\xA0\x0F"sv) + tail, 1, true},
    };
    // The requests behind a broken frame are at first swallowed as its text. Length 255 needs 257
    // bytes after the header; the tail gives 46 and one request 48, so the frame stays open. Four
    // requests add 192 bytes, far too few for length 4000.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        h::FrameReader reader(limits);
        reader.feed(c.broken, t0);
        auto now = t0;
        for (int i = 0; i < c.requests; ++i) {
            now += 50ms;
            if (c.byteByByte && i == 0) {
                for (const char b : good)
                    reader.feed(QByteArrayView(&b, 1), now);
            } else {
                reader.feed(good, now);
            }
        }
        EXPECT_TRUE(drain(reader).empty());
        // Later bytes do not push the deadline back; otherwise steady traffic could keep the
        // broken frame open for as long as it went on.
        ASSERT_EQ(reader.deadline(), t0 + 300ms);
        reader.expire(t0 + 299ms);
        EXPECT_TRUE(drain(reader).empty());

        // The deadline itself already counts as expired: 299 ms changes nothing, 300 ms drops the
        // frame.
        reader.expire(t0 + 300ms);
        EXPECT_EQ(drain(reader), std::vector<QString>(static_cast<std::size_t>(c.requests), request));
        // The count covers the broken bytes alone, for example 3 + 46 = 49. The requests that had
        // been swallowed are read again and not counted as dropped.
        EXPECT_EQ(reader.takeDiscarded(),
                  (std::vector<h::FrameReader::Discarded>{{h::FrameError::Incomplete, c.broken.size()}}));
        EXPECT_FALSE(reader.inFrame());
        EXPECT_EQ(reader.deadline(), std::nullopt);
        EXPECT_EQ(reader.bufferedBytes(), 0);
    }
}

// A frame split over reads counts its wait from its first byte; one that ends in time is read
// and the wait starts again with the next frame.
TEST(Henry8XFrameReader, SplitFrameWithinItsWaitIsReadAndTheNextOneWaitsAfresh)
{
    using namespace std::chrono_literals;
    const h::FrameReader::Clock::time_point t0{};
    const h::FrameReader::Limits limits{.maxFrameWait = 300ms};
    // Seven bytes: the length, the check and the end byte make five with the start byte, and "ok"
    // adds two.
    const QByteArray frame = h::montarPacote(QStringLiteral("ok"));
    h::FrameReader reader(limits);
    reader.feed(frame.first(4), t0);
    // One read both ends the first frame and starts the second, so the wait has to restart in the
    // middle of the piece.
    reader.feed(frame.sliced(4) + frame.first(2), t0 + 250ms);
    EXPECT_EQ(drain(reader), std::vector<QString>{QStringLiteral("ok")});
    // Counted from the read at 250 ms: 250 + 300 = 550. A deadline kept from the first frame would
    // be 300.
    EXPECT_EQ(reader.deadline(), t0 + 550ms);
    // Past the first frame's old deadline but before the second's, so this call must not drop
    // anything.
    reader.expire(t0 + 400ms);
    reader.feed(frame.sliced(2), t0 + 500ms);
    EXPECT_EQ(drain(reader), std::vector<QString>{QStringLiteral("ok")});
    EXPECT_TRUE(reader.takeDiscarded().empty());
}

// A frame is as old as the read that brought its first byte: bytes that waited unread carry
// the earliest time they may have come, and the wait for the rest of a frame still counts
// from when its first byte was read.
TEST(Henry8XFrameReader, FramesCarryTheEarliestArrivalOfTheirFirstByte)
{
    using namespace std::chrono_literals;
    const h::FrameReader::Clock::time_point t0{};
    const QByteArray a = h::montarPacote(QStringLiteral("a"));
    const QByteArray b = h::montarPacote(QStringLiteral("b"));
    const QByteArray c = h::montarPacote(QStringLiteral("c"));
    h::FrameReader reader(h::FrameReader::Limits{.maxFrameWait = 300ms});
    // Read 20 s after the read before it: "a" and "b" may have waited all that time.
    reader.feed(a + b + c.first(2), t0 + 20s, t0);
    // Two times are kept apart: the deadline runs from when the bytes were read (20 s), while a
    // frame's age runs from the earliest moment they may have arrived (t0).
    EXPECT_EQ(reader.deadline(), t0 + 20s + 300ms);
    // Completes "c", whose age still comes from the read that brought its first two bytes.
    reader.feed(c.sliced(2), t0 + 20s + 10ms);
    // Read with no wait behind it.
    reader.feed(a, t0 + 21s);

    struct Caso {
        QString texto;
        h::FrameReader::Clock::time_point desde;
    };
    // The last "a" was fed without an earliest arrival, so the read time itself, 21 s, is its age.
    const Caso casos[] = {{QStringLiteral("a"), t0}, {QStringLiteral("b"), t0}, {QStringLiteral("c"), t0},
                          {QStringLiteral("a"), t0 + 21s}};
    for (const Caso& caso : casos) {
        const auto frame = reader.takeFrame();
        ASSERT_TRUE(frame.has_value());
        EXPECT_EQ(frame->text, caso.texto);
        EXPECT_EQ(frame->since, caso.desde) << caso.texto.toStdString();
    }
    EXPECT_FALSE(reader.takeFrame().has_value());
}

TEST(Henry8XFrameReader, ResetForgetsTheFrameBeingRead)
{
    h::FrameReader reader;
    // Announces five characters and brings two. If reset() kept this state, the next frame's first
    // bytes would be taken as the missing three.
    reader.feed(bytes("\x02\x05\x00" "ab"sv));
    ASSERT_TRUE(reader.inFrame());

    reader.reset();
    EXPECT_FALSE(reader.inFrame());
    EXPECT_EQ(reader.bufferedBytes(), 0);
    EXPECT_EQ(reader.deadline(), std::nullopt);
    reader.feed(h::montarPacote(QStringLiteral("ok")));
    EXPECT_EQ(reader.takeText(), QStringLiteral("ok"));
    // Bytes forgotten by a reset are not reported as discarded.
    EXPECT_TRUE(reader.takeDiscarded().empty());
}

TEST(Henry8XFrameReader, UnreadFramesAreBoundedEvenWhenEmpty)
{
    const h::FrameReader::Limits limits{.maxTextLength = 64, .maxBufferedBytes = 100};
    // An empty text still costs its 5 frame bytes. If text alone were counted, a stream of empty
    // frames could queue without end.
    for (const QString& text : {QString(), QStringLiteral("0123456789")}) {
        SCOPED_TRACE(text.toStdString());
        const QByteArray frame = h::montarPacote(text);
        h::FrameReader reader(limits);
        // How many whole frames fit in 100 bytes: 20 empty ones of 5 bytes, filling the bound
        // exactly, or 6 of 15 bytes, leaving 10 that cannot hold another.
        const qsizetype fit = limits.maxBufferedBytes / frame.size();
        for (qsizetype i = 0; i < fit; ++i)
            reader.feed(frame);
        EXPECT_TRUE(reader.takeDiscarded().empty());
        EXPECT_LE(reader.bufferedBytes(), limits.maxBufferedBytes);

        // All 1000 are refused and merged into one Overflow entry. The frames already queued stay,
        // since the newest are the ones dropped.
        reader.feed(frame.repeated(1000));
        EXPECT_EQ(reader.takeDiscarded(),
                  (std::vector<h::FrameReader::Discarded>{{h::FrameError::Overflow, 1000 * frame.size()}}));
        EXPECT_LE(reader.bufferedBytes(), limits.maxBufferedBytes);
        EXPECT_EQ(drain(reader).size(), static_cast<std::size_t>(fit));
        EXPECT_EQ(reader.bufferedBytes(), 0);
        // Room again once they are taken.
        reader.feed(frame);
        EXPECT_EQ(reader.takeText(), text);
    }
}

TEST(Henry8XMessages, CommandIsReadFromFieldZero)
{
    // The command is what follows the two index characters in field zero, cut to 20 characters and
    // then trimmed. In the "tail" case 11 command characters and 9 blanks use up the 20, so "tail"
    // falls away and the request is still recognised.
    const struct {
        const char* name;
        QString text;
        h::Command kind;
        QString index;
        QString command;
    } cases[] = {
        {"request, three-digit form", QStringLiteral("01+REON+000+0]1]05/03/2024 14:07:09]0]0]3"),
         h::Command::OnlineRequest, QStringLiteral("01"), QStringLiteral("+REON+000+0")},
        {"request, two-digit form", QStringLiteral("15+REON+00+0]1"), h::Command::OnlineRequest,
         QStringLiteral("15"), QStringLiteral("+REON+00+0")},
        {"passage done", QStringLiteral("15+REON+000+1]]]"), h::Command::PassageDone, QStringLiteral("15"),
         QStringLiteral("+REON+000+1")},
        {"blanks around the command", QStringLiteral("09 +REON+000+0 \t]x"), h::Command::OnlineRequest,
         QStringLiteral("09"), QStringLiteral("+REON+000+0")},
        {"only 20 characters of the command count",
         QStringLiteral("09+REON+000+0         tail]x"), h::Command::OnlineRequest, QStringLiteral("09"),
         QStringLiteral("+REON+000+0")},
        {"other command", QStringLiteral("01+EH+00+05/03/24 14:07:09]00/00/00"), h::Command::Other,
         QStringLiteral("01"), QStringLiteral("+EH+00+05/03/24 14:0")},
        {"request code as a prefix only", QStringLiteral("01+REON+000+01]1]2]3]4]5"), h::Command::Other,
         QStringLiteral("01"), QStringLiteral("+REON+000+01")},
        {"empty text", QString(), h::Command::Other, QString(), QString()},
        {"index only", QStringLiteral("0"), h::Command::Other, QStringLiteral("0"), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const h::ReceivedMessage message = h::parseMessage(c.text);
        EXPECT_EQ(message.kind, c.kind);
        EXPECT_EQ(message.index, c.index);
        EXPECT_EQ(message.command, c.command);
        // Splitting loses nothing, neither empty fields nor blanks: joining the fields gives the
        // original text.
        EXPECT_EQ(message.fields.join(u']'), c.text);
    }
}

TEST(Henry8XMessages, OnlineRequestFields)
{
    // The code is field one, the time field two and the reader field five. Fields three and four
    // may hold letters and a seventh field is ignored.
    const h::OnlineRequest request = h::parseOnlineRequest(
        h::parseMessage(QStringLiteral("07+REON+000+0]00123456789012345678] 05/03/2024 14:07:09 ]a]b]10]extra")));
    EXPECT_EQ(request.index, QStringLiteral("07"));
    // The code stays text, as a number would lose the leading zeros.
    EXPECT_EQ(request.code, QStringLiteral("00123456789012345678"));
    EXPECT_EQ(request.eventTime, kEventTime);
    EXPECT_EQ(request.reader, 10);
}

TEST(Henry8XMessages, OnlineRequestThatCannotBeReadFails)
{
    // Each case spoils one thing in an otherwise readable request. Six fields are the least, since
    // the reader is in the sixth.
    const struct {
        const char* name;
        QString text;
    } cases[] = {
        {"not a request", QStringLiteral("01+REON+000+1]1]05/03/2024 14:07:09]0]0]3")},
        {"five fields", QStringLiteral("01+REON+000+0]1]05/03/2024 14:07:09]0]0")},
        {"reader not a number", QStringLiteral("01+REON+000+0]1]05/03/2024 14:07:09]0]0]x3")},
        {"reader empty", QStringLiteral("01+REON+000+0]1]05/03/2024 14:07:09]0]0]")},
        {"no time", QStringLiteral("01+REON+000+0]1]05/03/2024]0]0]3")},
        {"impossible date", QStringLiteral("01+REON+000+0]1]31/02/2024 14:07:09]0]0]3")},
        {"date in another order", QStringLiteral("01+REON+000+0]1]2024/03/05 14:07:09]0]0]3")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Incoming texts that cannot be read raise MessageError, unlike the ProtocolError for
        // answers that cannot be built, so a caller can tell them apart.
        EXPECT_THROW(h::parseOnlineRequest(h::parseMessage(c.text)), h::MessageError);
    }
}
