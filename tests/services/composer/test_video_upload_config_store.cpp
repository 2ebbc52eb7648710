/*
 * Pins the stored text of a video upload configuration in both directions, and its way through a
 * secure store. sample() and kConfig are the same configuration as a value and as JSON, so a
 * change to one needs the same change to the other. stored() adds the version envelope and
 * withMember() swaps a single value, which lets the rows of the reading test vary one thing at a
 * time. A text that is not accepted has to read as no configuration, not as an error.
 */
#include "platform/in_memory_secure_store.h"
#include "services/composer/video_upload_config_store.h"
#include "support/deferred_secure_store.h"
#include "support/hostile_json.h"
#include "support/task_runner.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

VideoUploadConfig sample()
{
    return VideoUploadConfig{u"bbs"_s,
                             u"video"_s,
                             u"bbs/video"_s,
                             u"test-sk-123"_s,
                             u"upload"_s,
                             std::nullopt,
                             u"https://bbs.vizu.com/newpost/788"_s,
                             u"https://cdn.vizu.com/_next/static/chunks/editor.abc.js"_s,
                             1'700'000'000'000};
}

// Compared as plain text, so the order of the members and the lack of spaces are part of the
// expectation. An absent host is written as null and not left out.
const QString kConfig =
    u"{\"appId\":\"bbs\",\"module\":\"video\",\"path\":\"bbs/video\",\"sk\":\"test-sk-123\","
    "\"action\":\"upload\",\"host\":null,\"sourcePageUrl\":\"https://bbs.vizu.com/newpost/788\","
    "\"sourceChunkUrl\":\"https://cdn.vizu.com/_next/static/chunks/editor.abc.js\","
    "\"fetchedAtEpochMs\":1700000000000}"_s;

// The version is inserted as raw JSON: 1 gives a number, while a caller who wants a string has to
// pass the quotes too.
QString stored(const QString& config, const QString& version = u"1"_s)
{
    return u"{\"version\":"_s + version + u",\"config\":"_s + config + u"}"_s;
}

// Replaces everything from the quoted key up to the next comma with the key and a raw JSON value.
// The key has to be present in kConfig, and its old value must not contain a comma, or only part
// of it would be replaced.
QString withMember(const QString& key, const QString& value)
{
    QString config = kConfig;
    const qsizetype at = config.indexOf(u"\""_s + key + u"\":"_s);
    qsizetype end = config.indexOf(u',', at);
    if (end < 0) {
        // The last member has no comma after it. Stopping one short of the end keeps the closing
        // brace, so fetchedAtEpochMs with -1 still gives a complete object.
        end = config.size() - 1;
    }
    return config.replace(at, end - at, u"\""_s + key + u"\":"_s + value);
}

} // namespace

// Lets test data columns carry the optional as a QVariant. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(std::optional<VideoUploadConfig>)

class TestVideoUploadConfigStore final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void writesTheJsonFormInItsOrder()
    {
        QCOMPARE(VideoUploadConfigStore::storedText(sample()), stored(kConfig));
        VideoUploadConfig hosted = sample();
        hosted.host = u"v.vizu.com"_s;
        QVERIFY(VideoUploadConfigStore::storedText(hosted).contains(u"\"host\":\"v.vizu.com\""_s));
        // The two values differ in the host alone, so the host has to take part in both equality
        // and the hash.
        QVERIFY(hosted != sample());
        QVERIFY(qHash(hosted) != qHash(sample()));
    }

    void readsStoredTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<VideoUploadConfig>>("config");
        const std::optional<VideoUploadConfig> none;
        VideoUploadConfig hosted = sample();
        hosted.host = u"v.vizu.com"_s;
        // Expected for a time of 1234.9: the fraction is cut off, not rounded up to 1235.
        VideoUploadConfig truncated = sample();
        truncated.fetchedAtEpochMs = 1234;

        QTest::newRow("as written") << stored(kConfig) << std::optional(sample());
        // The version is read leniently, as text or with a fraction, but has to come to 1. A 2 or
        // a missing version discards the whole text.
        QTest::newRow("version as text") << stored(kConfig, u"\"1\""_s) << std::optional(sample());
        QTest::newRow("version 1.9 truncates to 1")
            << stored(kConfig, u"1.9"_s) << std::optional(sample());
        QTest::newRow("version 2") << stored(kConfig, u"2"_s) << none;
        QTest::newRow("no version") << u"{\"config\":"_s + kConfig + u"}"_s << none;
        // A key of blanks counts as missing and discards the configuration, while a blank host
        // further down only means that there is no host.
        QTest::newRow("no sk") << stored(withMember(u"sk"_s, u"\"  \""_s)) << none;
        QTest::newRow("negative time")
            << stored(withMember(u"fetchedAtEpochMs"_s, u"-1"_s)) << none;
        QTest::newRow("time as a fraction")
            << stored(withMember(u"fetchedAtEpochMs"_s, u"1234.9"_s)) << std::optional(truncated);
        // Not taken as 16: the hexadecimal form makes the time invalid, and with it the whole
        // text.
        QTest::newRow("time as hexadecimal text")
            << stored(withMember(u"fetchedAtEpochMs"_s, u"\"0x10\""_s)) << none;
        QTest::newRow("host trimmed")
            << stored(withMember(u"host"_s, u"\" v.vizu.com \""_s)) << std::optional(hosted);
        QTest::newRow("host blank")
            << stored(withMember(u"host"_s, u"\" \""_s)) << std::optional(sample());
        QTest::newRow("texts trimmed")
            << stored(withMember(u"appId"_s, u"\" bbs \""_s)) << std::optional(sample());
        QTest::newRow("a list") << u"[1]"_s << none;
        QTest::newRow("not JSON") << u"{version:1"_s << none;
        QTest::newRow("empty") << QString() << none;
        QTest::newRow("deep JSON")
            << QString::fromUtf8(objectWithDeepMember("\"version\":1,\"config\":{}")) << none;
    }

    void readsStoredTexts()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<VideoUploadConfig>, config);
        QCOMPARE(VideoUploadConfigStore::readStoredText(text), config);
    }

    void savesAndLoadsThroughTheSecureStore_data()
    {
        QTest::addColumn<bool>("answersLater");
        QTest::newRow("store answering at once") << false;
        // The keychain answers on a later turn: the text made for the save must last until then.
        QTest::newRow("store answering later") << true;
    }

    void savesAndLoadsThroughTheSecureStore()
    {
        QFETCH(bool, answersLater);
        auto atOnce = std::make_shared<InMemorySecureStore>();
        auto later = std::make_shared<DeferredSecureStore>();
        // Bound before anything is saved, so it has to refer to the live store and not to a copy.
        // With the deferred store, the texts end up in its inner one.
        const InMemorySecureStore& held = answersLater ? later->stored : *atOnce;
        // Both arms are converted to the base pointer because a conditional expression needs one
        // common type.
        VideoUploadConfigStore store(answersLater ? std::shared_ptr<SecureStore>(later)
                                                  : std::shared_ptr<SecureStore>(atOnce));
        QCOMPARE(runTask(store.load()), std::nullopt);
        runTask(store.save(sample()));
        // The key is spelled out instead of taken from storageKey. Changing that constant would
        // leave saved configurations behind unread, and this line then fails.
        QCOMPARE(held.value(u"video_upload.config.v1"_s), stored(kConfig));
        QCOMPARE(runTask(store.load()), std::optional(sample()));
    }

    void aStoreThatCannotBeReadHoldsNothing()
    {
        auto secure = std::make_shared<InMemorySecureStore>();
        // A valid text is in place, so only the failing read can explain the empty result. The
        // caller sees the same as for a store with no entry.
        secure->setValue(u"video_upload.config.v1"_s, stored(kConfig));
        secure->setFailReads(true);
        QCOMPARE(runTask(VideoUploadConfigStore(secure).load()), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestVideoUploadConfigStore)
#include "test_video_upload_config_store.moc"
