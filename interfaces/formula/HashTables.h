// Text-keyed tables of the formula engine: the identifier table (name -> kind and number)
// and the variable table (name -> value).
//
// Keys are byte strings (code-page-936 bytes, compared byte for byte, case-sensitive) spread
// over 128 fixed buckets; each key maps to a slot of a typed item array. Deleted slots are
// reused most recently freed first and, once 100 of them are free, the items are compacted
// in one batch. THash holds the keys; THashOf<Item> holds the items and serves the four
// typed tables.
#pragma once

#include "InterfacesExport.h"

#include "platform/core/Variant.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QString>

#include <stdexcept>
#include <utility>
#include <vector>

class INTERFACES_EXPORT EHashError : public std::runtime_error
{
public:
    explicit EHashError(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
};
class INTERFACES_EXPORT EHashFindError : public EHashError
{
public:
    using EHashError::EHashError;
};
class INTERFACES_EXPORT EHashIterateError : public EHashError
{
public:
    using EHashError::EHashError;
};
class INTERFACES_EXPORT EHashInvalidKeyError : public EHashError
{
public:
    using EHashError::EHashError;
};

// Bucket hash of a key; an empty key raises EHashInvalidKeyError.
INTERFACES_EXPORT quint32 HashKey(QByteArrayView Key);

// The hash as it runs over a key, a byte at a time, from HashStart.
inline constexpr quint32 HashStart = 0x12345670u;
inline quint32 HashStep(quint32 h, unsigned char c)
{
    h = (h << 4) + c;
    const quint32 g = h & 0xF0000000u;
    if (g != 0)
        h |= g >> 24; // folded in by "or", and the high bits stay: the table's hash as it is
    return h;
}

struct THashRecord
{
    quint32 Hash = 0;
    qint32 ItemIndex = 0;
    QByteArray Key;
};

class INTERFACES_EXPORT THash
{
public:
    static constexpr int BucketBits = 7;
    static constexpr int BucketCount = 1 << BucketBits;
    static constexpr int BucketMask = BucketCount - 1;
    static constexpr int MaxBucket = BucketCount - 1;
    static constexpr int CompactThreshold = 100;

    THash();
    virtual ~THash();
    THash(const THash &) = delete;
    THash &operator=(const THash &) = delete;

    bool Exists(QByteArrayView Key) const;
    void Delete(QByteArrayView Key);
    void Rename(QByteArrayView OldKey, QByteArrayView NewKey);
    void Clear();
    void Compact();
    int ItemCount() const;

    // Grows with every change of keys or items: what was found by key stays true while the
    // count is unchanged.
    quint64 Changes() const { return m_changes; }

    // Compaction runs only while this is true (automatically at 100 free slots, or by Compact).
    bool AutoCompact() const { return m_autoCompact; }
    void SetAutoCompact(bool on) { m_autoCompact = on; }

    // Iteration in bucket order (0..127), record order within a bucket. Any change that adds or
    // removes a key ends an iteration: the next step raises EHashIterateError.
    void Restart();
    bool Next();
    bool Previous();
    QByteArray CurrentKey() const;
    static std::pair<int, int> NewIterator() { return {-1, 0}; }

protected:
    // Slot operations of the typed tables.
    virtual void FDeleteIndex(int Index) = 0;
    virtual void FMoveIndex(int From, int To) = 0;
    virtual void FTrimIndexes(int Count) = 0;
    virtual void FClearItems() = 0;
    virtual int FIndexMax() const = 0;

    bool FFindKey(QByteArrayView Key, int &Bucket, int &Position) const;
    // The same for a key whose hash the caller has worked out.
    bool FFindKey(QByteArrayView Key, quint32 Hash, int &Bucket, int &Position) const;
    int FAllocItemIndex();
    void FSetOrAddKey(QByteArrayView Key, int ItemIndex);
    void FAddKey(QByteArrayView Key, quint32 Hash, int ItemIndex);
    void FAutoCompact();
    // Slot of an existing key; raises EHashFindError naming the key otherwise.
    int FSlotOf(QByteArrayView Key) const;
    int FSlotAt(int Bucket, int Position) const { return m_buckets[std::size_t(Bucket)][std::size_t(Position)].ItemIndex; }
    void FInvalidate() { m_iterValid = false; }
    void FChanged() { ++m_changes; }
    bool FIterValid() const { return m_iterValid; }

private:
    void removeRecord(int Bucket, int Position);

    std::vector<std::vector<THashRecord>> m_buckets;
    std::vector<qint32> m_freeIndexes;
    bool m_iterValid = false;
    QByteArray m_curKey;
    bool m_autoCompact = true;
    quint64 m_changes = 0;
    int m_iterBucket = -1;
    int m_iterPos = 0;
};

// The typed tables: one item array behind the keys.
template <typename Item>
class THashOf : public THash
{
public:
    // The item of a key; raises EHashFindError when the key is missing.
    Item Items(QByteArrayView Key) const { return m_items[std::size_t(FSlotOf(Key))]; }
    const Item &ItemRef(QByteArrayView Key) const { return m_items[std::size_t(FSlotOf(Key))]; }
    // Stores an item under a key, adding the key when it is new.
    void SetItem(QByteArrayView Key, const Item &Value)
    {
        FChanged();
        int bucket = 0, position = 0;
        if (FFindKey(Key, bucket, position)) {
            Item &slot = m_items[std::size_t(FSlotAt(bucket, position))];
            FReplaceItem(slot, Value);
            return;
        }
        const int index = FAllocItemIndex();
        if (index > FIndexMax())
            m_items.resize(std::size_t(index) + 1);
        m_items[std::size_t(index)] = Value;
        FAddKey(Key, HashKey(Key), index);
        FInvalidate();
    }
    // Looks a key up once: a pointer to its item, or null when the key is missing.
    const Item *Find(QByteArrayView Key) const
    {
        int bucket = 0, position = 0;
        if (!FFindKey(Key, bucket, position))
            return nullptr;
        return &m_items[std::size_t(FSlotAt(bucket, position))];
    }
    // The same for a non-empty key whose hash (HashKey) the caller has worked out.
    const Item *Find(QByteArrayView Key, quint32 Hash) const
    {
        int bucket = 0, position = 0;
        if (!FFindKey(Key, Hash, bucket, position))
            return nullptr;
        return &m_items[std::size_t(FSlotAt(bucket, position))];
    }

protected:
    virtual void FReplaceItem(Item &Slot, const Item &Value) { Slot = Value; }
    void FDeleteIndex(int Index) override { m_items[std::size_t(Index)] = Item(); }
    void FMoveIndex(int From, int To) override { m_items[std::size_t(To)] = m_items[std::size_t(From)]; }
    void FTrimIndexes(int Count) override { m_items.resize(std::size_t(Count)); }
    void FClearItems() override { m_items.clear(); }
    int FIndexMax() const override { return int(m_items.size()) - 1; }

    std::vector<Item> m_items;
};

class INTERFACES_EXPORT TStringHash : public THashOf<QString>
{
};

class INTERFACES_EXPORT TIntegerHash : public THashOf<qint32>
{
};

class INTERFACES_EXPORT TVariantHash : public THashOf<plat::Variant>
{
};

// Object references; with Owns set the table deletes the objects it releases.
class INTERFACES_EXPORT TObjectHash : public THashOf<QObject *>
{
public:
    ~TObjectHash() override;
    bool Owns() const { return m_owns; }
    // Takes effect only while the table holds no key.
    void SetOwns(bool Value);

protected:
    void FReplaceItem(QObject *&Slot, QObject *const &Value) override;
    void FDeleteIndex(int Index) override;
    void FClearItems() override;

private:
    bool m_owns = false;
};
