/*
 * Maps byte-string keys to integer item indexes in a chained hash, while subclasses such as
 * TObjectHash hold the items themselves through the F-prefixed hooks. HashKey picks a bucket from
 * the low bits of the hash, and each bucket is a vector of records holding hash, a copy of the key
 * and the item index. Indexes freed by Delete or replacement go on a free list that
 * FAllocItemIndex reuses, and Compact moves live items down so indexes become dense again.
 * Restart, Next, Previous and CurrentKey walk the buckets in order; Delete and Rename invalidate
 * that walk, and later steps throw.
 */
#include "HashTables.h"

#include <cstring>

#include "platform/core/Gbk.h"

EHashError::EHashError(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

namespace {

QString keyText(QByteArrayView key)
{
    return plat::fromGb18030(key);
}

[[noreturn]] void keyNotFound(QByteArrayView key)
{
    throw EHashFindError(QStringLiteral("Key \"%1\" not found").arg(keyText(key)));
}

} // namespace

// An empty key throws, so every stored key has at least one byte; CurrentKey relies on this to
// read an empty m_curKey as "nothing read yet".
quint32 HashKey(QByteArrayView Key)
{
    if (Key.isEmpty())
        throw EHashInvalidKeyError(QStringLiteral("Key cannot be an empty string"));
    quint32 h = HashStart;
    for (char c : Key)
        h = HashStep(h, static_cast<unsigned char>(c));
    return h;
}

THash::THash()
    : m_buckets(BucketCount)
{
}

THash::~THash() = default;

bool THash::FFindKey(QByteArrayView Key, int &Bucket, int &Position) const
{
    return FFindKey(Key, HashKey(Key), Bucket, Position);
}

// The stored hash is compared before size and bytes, so records sharing the bucket but not the
// hash are passed over cheaply.
bool THash::FFindKey(QByteArrayView Key, quint32 Hash, int &Bucket, int &Position) const
{
    const int bucket = int(Hash & BucketMask);
    const std::vector<THashRecord> &records = m_buckets[std::size_t(bucket)];
    for (std::size_t i = 0; i < records.size(); ++i) {
        const QByteArray &k = records[i].Key;
        if (records[i].Hash == Hash && k.size() == Key.size()
            && std::memcmp(k.constData(), Key.data(), std::size_t(Key.size())) == 0) {
            Bucket = bucket;
            Position = int(i);
            return true;
        }
    }
    return false;
}

int THash::FSlotOf(QByteArrayView Key) const
{
    int bucket = 0, position = 0;
    if (!FFindKey(Key, bucket, position))
        keyNotFound(Key);
    return FSlotAt(bucket, position);
}

bool THash::Exists(QByteArrayView Key) const
{
    int bucket = 0, position = 0;
    return FFindKey(Key, bucket, position);
}

int THash::ItemCount() const
{
    int n = 0;
    for (const auto &b : m_buckets)
        n += int(b.size());
    return n;
}

// The most recently freed index is reused first; with none free, the index after the highest in
// use is taken.
int THash::FAllocItemIndex()
{
    if (!m_freeIndexes.empty()) {
        const int index = m_freeIndexes.back();
        m_freeIndexes.pop_back();
        return index;
    }
    return FIndexMax() + 1;
}

void THash::FAddKey(QByteArrayView Key, quint32 Hash, int ItemIndex)
{
    m_buckets[std::size_t(Hash & BucketMask)].push_back(THashRecord{Hash, ItemIndex, Key.toByteArray()});
}

// An existing key keeps its record: its old item is deleted, the old index goes on the free list
// and the record takes ItemIndex.
void THash::FSetOrAddKey(QByteArrayView Key, int ItemIndex)
{
    ++m_changes;
    int bucket = 0, position = 0;
    if (FFindKey(Key, bucket, position)) {
        THashRecord &rec = m_buckets[std::size_t(bucket)][std::size_t(position)];
        FDeleteIndex(rec.ItemIndex);
        m_freeIndexes.push_back(rec.ItemIndex);
        rec.ItemIndex = ItemIndex;
        return;
    }
    FAddKey(Key, HashKey(Key), ItemIndex);
}

void THash::removeRecord(int Bucket, int Position)
{
    std::vector<THashRecord> &records = m_buckets[std::size_t(Bucket)];
    // The bucket's last record fills the gap: order within a bucket is not kept.
    if (std::size_t(Position) != records.size() - 1)
        records[std::size_t(Position)] = std::move(records.back());
    records.pop_back();
}

void THash::Delete(QByteArrayView Key)
{
    ++m_changes;
    m_iterValid = false;
    int bucket = 0, position = 0;
    if (!FFindKey(Key, bucket, position))
        keyNotFound(Key);
    const int index = FSlotAt(bucket, position);
    FDeleteIndex(index);
    m_freeIndexes.push_back(index);
    removeRecord(bucket, position);
    FAutoCompact();
}

void THash::Rename(QByteArrayView OldKey, QByteArrayView NewKey)
{
    ++m_changes;
    m_iterValid = false;
    int bucket = 0, position = 0;
    if (!FFindKey(OldKey, bucket, position))
        keyNotFound(OldKey);
    // Check the new key before anything changes, so a bad new key cannot lose the entry.
    HashKey(NewKey);
    // The item keeps its index: the old record goes and FSetOrAddKey attaches the index to NewKey,
    // first deleting and freeing the item NewKey already had, if any.
    const int index = FSlotAt(bucket, position);
    removeRecord(bucket, position);
    FSetOrAddKey(NewKey, index);
    FAutoCompact();
}

void THash::FAutoCompact()
{
    if (m_autoCompact && int(m_freeIndexes.size()) >= CompactThreshold)
        Compact();
}

// low finds the lowest free index and high the highest used one; the item at high moves to low
// until they meet. Example: indexes 0..4 with 1 and 3 free: item 4 moves to 1 (map[4] = 1), the
// loop ends at 3, used is 2 and three slots are kept.
void THash::Compact()
{
    if (!m_autoCompact)
        return;
    ++m_changes;
    const int max = FIndexMax();
    std::vector<char> isFree(std::size_t(max + 1), 0);
    for (int f : m_freeIndexes)
        if (f >= 0 && f <= max)
            isFree[std::size_t(f)] = 1;
    std::vector<int> map(std::size_t(max + 1));
    for (int i = 0; i <= max; ++i)
        map[std::size_t(i)] = i;

    int low = 0;
    int high = max;
    while (high > low) {
        if (!isFree[std::size_t(low)]) {
            ++low;
            continue;
        }
        while (high > low && isFree[std::size_t(high)])
            --high;
        if (high > low) {
            FMoveIndex(high, low);
            isFree[std::size_t(low)] = 0;
            isFree[std::size_t(high)] = 1;
            map[std::size_t(high)] = low;
        }
    }
    int used = max;
    while (used >= 0 && isFree[std::size_t(used)])
        --used;
    FTrimIndexes(used + 1);
    m_freeIndexes.clear();
    // Records are remapped last, through map, so each key follows its moved item.
    for (auto &records : m_buckets)
        for (auto &rec : records)
            rec.ItemIndex = map[std::size_t(rec.ItemIndex)];
}

void THash::Clear()
{
    ++m_changes;
    FClearItems();
    m_freeIndexes.clear();
    for (auto &records : m_buckets)
        records.clear();
}

// Bucket -1 marks the position before the first record; the first Next moves to bucket 0.
void THash::Restart()
{
    m_iterBucket = -1;
    m_iterPos = 0;
    m_iterValid = true;
}

bool THash::Next()
{
    if (!m_iterValid)
        throw EHashIterateError(QStringLiteral("Cannot get Next as the hash has been modified since Restart was called"));
    if (m_iterBucket == -1) {
        m_iterBucket = 0;
        m_iterPos = 0;
    }
    while (m_iterBucket <= MaxBucket) {
        const auto &records = m_buckets[std::size_t(m_iterBucket)];
        if (m_iterPos < int(records.size())) {
            m_curKey = records[std::size_t(m_iterPos)].Key;
            ++m_iterPos;
            return true;
        }
        ++m_iterBucket;
        m_iterPos = 0;
    }
    return false;
}

// Next leaves m_iterPos one past the record it read, so a first Previous returns that same key
// again; after Next has run past the end, Previous starts from the last record of the last bucket.
bool THash::Previous()
{
    if (!m_iterValid)
        throw EHashIterateError(QStringLiteral("Cannot get Next as the hash has been modified since Restart was called"));
    if (m_iterBucket < 0)
        return false;
    for (;;) {
        --m_iterPos;
        if (m_iterBucket <= MaxBucket && m_iterPos >= 0
            && m_iterPos < int(m_buckets[std::size_t(m_iterBucket)].size())) {
            m_curKey = m_buckets[std::size_t(m_iterBucket)][std::size_t(m_iterPos)].Key;
            return true;
        }
        --m_iterBucket;
        if (m_iterBucket < 0)
            return false;
        m_iterPos = int(m_buckets[std::size_t(m_iterBucket)].size());
    }
}

QByteArray THash::CurrentKey() const
{
    if (!m_iterValid)
        throw EHashIterateError(QStringLiteral("Cannot find CurrentKey as the hash has been modified since Restart was called"));
    if (m_curKey.isEmpty())
        throw EHashIterateError(QStringLiteral("Cannot find CurrentKey as Next has not yet been called after Restart"));
    return m_curKey;
}

TObjectHash::~TObjectHash()
{
    if (m_owns)
        for (QObject *o : m_items)
            delete o;
}

// Ownership can change only while the hash is empty; otherwise the call is ignored.
void TObjectHash::SetOwns(bool Value)
{
    if (ItemCount() == 0)
        m_owns = Value;
}

// Deleting only when Slot differs from Value keeps an owned object alive when it is stored into
// its own slot again.
void TObjectHash::FReplaceItem(QObject *&Slot, QObject *const &Value)
{
    if (m_owns && Slot != Value)
        delete Slot;
    Slot = Value;
}

// The slot is nulled so a later owned delete, in FClearItems or the destructor, does not delete
// the object a second time.
void TObjectHash::FDeleteIndex(int Index)
{
    QObject *&slot = m_items[std::size_t(Index)];
    if (m_owns)
        delete slot;
    slot = nullptr;
}

void TObjectHash::FClearItems()
{
    if (m_owns)
        for (QObject *o : m_items)
            delete o;
    m_items.clear();
}
