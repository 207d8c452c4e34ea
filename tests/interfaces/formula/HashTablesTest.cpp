// Observable behaviour of the formula engine's hash tables.
#include "formula/HashTables.h"

#include <gtest/gtest.h>

#include <QObject>

#include <map>
#include <random>

namespace {

// Watches the slot operations a typed table offers to subclasses.
class ProbeHash : public TIntegerHash
{
public:
    // These count calls to the two hooks below, so a test can tell when compaction actually ran.
    int trims = 0;
    int moves = 0;
    // FIndexMax is the highest slot index, so adding one gives the size of the item array.
    int slotCount() const { return FIndexMax() + 1; }

protected:
    // Compaction reaches this hook. The call is counted and then passed to the base class, so the
    // table still works normally.
    void FTrimIndexes(int Count) override
    {
        ++trims;
        TIntegerHash::FTrimIndexes(Count);
    }
    void FMoveIndex(int From, int To) override
    {
        ++moves;
        TIntegerHash::FMoveIndex(From, To);
    }
};

// Counted adds one to the shared counter when it is destroyed. This shows which objects a table
// has deleted.
class Counted : public QObject
{
public:
    explicit Counted(int *deaths) : m_deaths(deaths) {}
    ~Counted() override { ++*m_deaths; }

private:
    int *m_deaths;
};

// Keys that fall into one bucket.
std::vector<QByteArray> sameBucketKeys(int n)
{
    std::vector<QByteArray> keys;
    // Keys "k0", "k1", … are tried in order, keeping those whose masked hash matches the bucket of
    // "k0". "k0" itself is always the first key kept.
    const quint32 bucket = HashKey("k0") & THash::BucketMask;
    for (int i = 0; int(keys.size()) < n; ++i) {
        const QByteArray k = QByteArray("k") + QByteArray::number(i);
        if ((HashKey(k) & THash::BucketMask) == bucket)
            keys.push_back(k);
    }
    return keys;
}

QByteArray key(int i)
{
    return QByteArray("key") + QByteArray::number(i);
}

std::vector<QByteArray> iterate(THash &h)
{
    std::vector<QByteArray> out;
    // Restart must come before Next, and the key is read with CurrentKey after each Next that
    // returns true.
    h.Restart();
    while (h.Next())
        out.push_back(h.CurrentKey());
    return out;
}

template <typename E, typename F>
void expectError(F f, const char *message)
{
    try {
        f();
        ADD_FAILURE() << "no error, expected: " << message;
    } catch (const E &e) {
        EXPECT_STREQ(e.what(), message);
    }
}

} // namespace

TEST(HashTables, EmptyKeysAndMissingKeysFailWithTheirTexts)
{
    TVariantHash h;
    const char *empty = "Key cannot be an empty string";
    expectError<EHashInvalidKeyError>([&] { h.Exists(""); }, empty);
    expectError<EHashInvalidKeyError>([&] { h.Items(""); }, empty);
    expectError<EHashInvalidKeyError>([&] { h.Delete(""); }, empty);
    expectError<EHashFindError>([&] { h.Items("abc"); }, "Key \"abc\" not found");
    expectError<EHashFindError>([&] { h.Delete("abc"); }, "Key \"abc\" not found");
    expectError<EHashFindError>([&] { h.Rename("abc", "x"); }, "Key \"abc\" not found");
}

TEST(HashTables, KeysAreCaseSensitiveBytes)
{
    TStringHash h;
    h.SetItem("Name", QStringLiteral("upper"));
    h.SetItem("name", QStringLiteral("lower"));
    h.SetItem("名字", QStringLiteral("中文"));
    EXPECT_EQ(h.ItemCount(), 3);
    EXPECT_EQ(h.Items("Name"), QStringLiteral("upper"));
    EXPECT_EQ(h.Items("name"), QStringLiteral("lower"));
    EXPECT_EQ(h.Items("名字"), QStringLiteral("中文"));
    // The keys differ only by byte, so "NAME" is a separate, missing key, and a Chinese key works
    // like any other bytes.
    EXPECT_FALSE(h.Exists("NAME"));
}

TEST(HashTables, DeleteMovesTheBucketsLastKeyIntoTheGap)
{
    const auto keys = sameBucketKeys(3);
    TIntegerHash h;
    for (int i = 0; i < 3; ++i)
        h.SetItem(keys[std::size_t(i)], i);
    // A bucket is walked in insertion order.
    EXPECT_EQ(iterate(h), keys);
    h.Delete(keys[0]);
    // Deleting keys[0] moves the bucket's last key, keys[2], into the freed place, and each value
    // stays with its key.
    EXPECT_EQ(iterate(h), (std::vector<QByteArray>{keys[2], keys[1]}));
    EXPECT_EQ(h.Items(keys[2]), 2);
    EXPECT_EQ(h.Items(keys[1]), 1);
}

TEST(HashTables, FreedSlotsAreReusedAndCompactedAtOneHundred)
{
    ProbeHash h;
    for (int i = 0; i < 300; ++i)
        h.SetItem(key(i), i);
    // 300 keys fill slots 0 to 299.
    EXPECT_EQ(h.slotCount(), 300);

    // A new key takes the slot freed last: the item array does not grow.
    h.Delete("key5");
    h.SetItem("fresh", -1);
    // "fresh" takes the slot that key5 gave up, so the free count goes back to zero.
    EXPECT_EQ(h.slotCount(), 300);

    for (int i = 100; i < 199; ++i)
        h.Delete(key(i));
    EXPECT_EQ(h.trims, 0) << "99 free slots: nothing compacted yet";
    h.Delete("key299"); // the hundredth free slot
    // Now 100 slots are free, 99 from key100 to key198 plus key299, and compaction runs. It leaves
    // 300 - 1 + 1 - 100 = 200 items in 200 slots.
    EXPECT_EQ(h.trims, 1);
    EXPECT_EQ(h.slotCount(), h.ItemCount()) << "items renumbered densely";
    for (int i = 0; i < 300; ++i) {
        const QByteArray k = key(i);
        if (i == 5 || (i >= 100 && i < 199) || i == 299)
            EXPECT_FALSE(h.Exists(k)) << k.constData();
        else
            EXPECT_EQ(h.Items(k), i) << k.constData();
    }
    EXPECT_EQ(h.Items("fresh"), -1);

    // With automatic compaction off, neither the automatic nor the explicit one runs.
    h.SetAutoCompact(false);
    for (int i = 0; i < 100; ++i)
        h.Delete(key(i == 5 ? 200 : i));
    h.Compact();
    EXPECT_EQ(h.trims, 1);
    h.SetAutoCompact(true);
    h.Compact();
    // Compact runs only while automatic compaction is on.
    EXPECT_EQ(h.trims, 2);
    EXPECT_EQ(h.Items("key250"), 250);
}

TEST(HashTables, RenameOntoAnExistingKeyReleasesItsItem)
{
    int deaths = 0;
    TObjectHash h;
    h.SetOwns(true);
    auto *a = new Counted(&deaths);
    auto *b = new Counted(&deaths);
    h.SetItem("a", a);
    h.SetItem("b", b);
    // In an owning table, renaming onto "b" deletes b's object and puts a's object under "b".
    h.Rename("a", "b");
    EXPECT_EQ(deaths, 1) << "b's former object is freed";
    EXPECT_EQ(h.Items("b"), a);
    EXPECT_FALSE(h.Exists("a"));
    EXPECT_EQ(h.ItemCount(), 1);

    // A bad new name leaves the entry where it was.
    EXPECT_THROW(h.Rename("b", ""), EHashInvalidKeyError);
    EXPECT_EQ(h.Items("b"), a);

    // Overwriting with another object frees the old one; with the same object, nothing.
    auto *c = new Counted(&deaths);
    h.SetItem("b", a);
    EXPECT_EQ(deaths, 1);
    // Setting the same pointer again frees nothing. Replacing it with c frees a, and deleting the
    // key frees c.
    h.SetItem("b", c);
    EXPECT_EQ(deaths, 2);
    h.Delete("b");
    EXPECT_EQ(deaths, 3);
}

TEST(HashTables, OwnershipIsChosenWhileTheTableIsEmpty)
{
    int deaths = 0;
    {
        TObjectHash h;
        h.SetItem("x", new Counted(&deaths)); // not owned: leaked on purpose below
        h.SetOwns(true);
        // SetOwns is ignored while the table holds an item, so Clear below leaves the object
        // alive.
        EXPECT_FALSE(h.Owns());
        QObject *o = h.Items("x");
        h.Clear();
        EXPECT_EQ(deaths, 0);
        delete o;
        EXPECT_EQ(deaths, 1);
        h.SetOwns(true);
        EXPECT_TRUE(h.Owns());
        h.SetItem("y", new Counted(&deaths));
        // A null entry is allowed, and on destruction only y's object is freed, which brings the
        // count to 2.
        h.SetItem("z", nullptr);
    }
    EXPECT_EQ(deaths, 2) << "an owning table frees its objects when destroyed";
}

TEST(HashTables, IterationIsEndedByAddingOrRemovingKeys)
{
    TIntegerHash h;
    const char *nextMsg = "Cannot get Next as the hash has been modified since Restart was called";
    // Next fails before any Restart.
    expectError<EHashIterateError>([&] { h.Next(); }, nextMsg);
    h.Restart();
    // An empty table gives false from the first Next.
    EXPECT_FALSE(h.Next());
    expectError<EHashIterateError>([&] { h.CurrentKey(); },
                                   "Cannot find CurrentKey as Next has not yet been called after Restart");

    h.SetItem("a", 1);
    h.SetItem("b", 2);
    h.Restart();
    ASSERT_TRUE(h.Next());
    const QByteArray first = h.CurrentKey();
    ASSERT_TRUE(h.Previous());
    EXPECT_EQ(h.CurrentKey(), first) << "Previous right after Next gives the same key";
    // A second Previous would move before the first key, so it returns false.
    EXPECT_FALSE(h.Previous());

    h.SetItem("a", 10); // overwriting keeps the iteration
    EXPECT_TRUE(h.Next());
    h.SetItem("c", 3);
    // Overwriting an existing key keeps the iteration, but adding a new key ends it.
    expectError<EHashIterateError>([&] { h.Next(); }, nextMsg);
    expectError<EHashIterateError>([&] { h.Previous(); }, nextMsg);
    expectError<EHashIterateError>([&] { h.CurrentKey(); },
                                   "Cannot find CurrentKey as the hash has been modified since Restart was called");
    h.Restart();
    EXPECT_THROW(h.Delete("zz"), EHashFindError);
    // Delete ends the iteration even when the key is missing and the call throws.
    expectError<EHashIterateError>([&] { h.Next(); }, nextMsg); // a failed delete still ends it

    // Walking forward to the end and back again visits every key once each way.
    h.Restart();
    std::vector<QByteArray> forward, backward;
    while (h.Next())
        forward.push_back(h.CurrentKey());
    while (h.Previous())
        backward.push_back(h.CurrentKey());
    EXPECT_EQ(forward.size(), 3u);
    // Previous run from the end visits the keys in reverse, so reversing that list must give the
    // forward order.
    EXPECT_EQ(std::vector<QByteArray>(backward.rbegin(), backward.rend()), forward);
}

TEST(HashTables, RandomisedAgainstStdMapAcrossCompactions)
{
    // A fixed seed makes every run follow the same steps. Keys come from 400 names, so sets,
    // deletes and renames often hit existing keys.
    std::mt19937 rng(20261214);
    TVariantHash h;
    std::map<QByteArray, qint64> ref;
    for (int step = 0; step < 20000; ++step) {
        const QByteArray key = QByteArray("v") + QByteArray::number(int(rng() % 400));
        // Cases 0 and 1 set a value, 2 and 3 delete, and 4 renames, so each happens with odds 2, 2
        // and 1 in 5.
        switch (rng() % 5) {
        case 0:
        case 1: {
            const qint64 v = qint64(rng());
            h.SetItem(key, plat::Variant(v));
            ref[key] = v;
            break;
        }
        case 2:
        case 3:
            if (ref.erase(key))
                h.Delete(key);
            else
                EXPECT_THROW(h.Delete(key), EHashFindError);
            break;
        case 4: {
            const QByteArray to = QByteArray("v") + QByteArray::number(int(rng() % 400));
            auto it = ref.find(key);
            if (it == ref.end()) {
                EXPECT_THROW(h.Rename(key, to), EHashFindError);
            } else {
                const qint64 v = it->second;
                // Erasing before assigning keeps the reference right when the target equals the
                // source. When the target already exists, it is overwritten, the same way Rename
                // treats it in the table.
                ref.erase(it);
                ref[to] = v;
                h.Rename(key, to);
            }
            break;
        }
        }
        // Every 997th step, starting with step 0, compares the count and every value with the map.
        if (step % 997 == 0) {
            ASSERT_EQ(h.ItemCount(), int(ref.size()));
            for (const auto &[k, v] : ref)
                ASSERT_EQ(h.Items(k).toInt64(), v) << k.constData();
        }
    }
    std::map<QByteArray, qint64> seen;
    h.Restart();
    // A final full iteration must give exactly the reference contents, with no key missing or
    // repeated.
    while (h.Next())
        seen[h.CurrentKey()] = h.Items(h.CurrentKey()).toInt64();
    EXPECT_EQ(seen, ref);
}
