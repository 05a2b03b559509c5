#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringView>

#include <functional>

// Equal texts as one shared string. A race repeats a few hundred start numbers a great many times: splitting its
// lines, each repeat then costs no allocation of its own and no memory beyond the string's handle. Only short texts
// are shared and only so many kinds, so a text of all different lines costs a bounded table and nothing more.
// `TKey` is a view into text that outlives the object: QStringView, or QByteArrayView with a decoder.
template <class TKey> class TSharedTexts {
public:
    using TDecode = std::function<QString(TKey)>;

    explicit TSharedTexts(TDecode decode = [](TKey key) { return key.toString(); }) : decode_(std::move(decode)) {}

    QString Take(TKey key) {
        if (key.size() > kMaxSharedLength)
            return decode_(key);
        if (const auto it = shared_.constFind(key); it != shared_.cend())
            return *it;
        QString text = decode_(key);
        if (shared_.size() < kMaxKinds)
            shared_.insert(key, text);
        return text;
    }

private:
    static constexpr qsizetype kMaxSharedLength = 16;
    static constexpr qsizetype kMaxKinds = 8192;

    TDecode decode_;
    QHash<TKey, QString> shared_;
};
