/*
 * Collects pictures, videos, colour names and description addresses from script text by scanning
 * its tokens, without running it or requiring valid JSON. In DataReader, read() splits the text
 * into keys, strings and brackets. A key waits in pendingKey_ until a value takes it or another
 * token drops it, while open() and close() keep a stack of containers. When a container closes,
 * finish() judges it by its key and its parents and copies what counts into the shared ItemData.
 * Strings that hold JSON go to a second reader with the same ItemData.
 */
#include "item_data.h"

#include "ascii_text.h"
#include "js_text.h"
#include "listing_address.h"

#include <array>

namespace {

// Bounds for hostile text: containers followed, strings kept per array, candidates kept.
constexpr qsizetype kMaxDepth = 256;
constexpr qsizetype kMaxStrings = 500;
constexpr qsizetype kMaxCandidates = 16;
// Bounds the colours and the property pictures and, where several names are paired, the value
// names.
constexpr qsizetype kMaxColours = 500;
// Counted in ItemData, so a packed reader shares the count with the reader that started it.
constexpr int kMaxDescriptionLookups = 8;
constexpr qsizetype kDescriptionExpressionLength = 2000;

// Script blanks: the vertical tab counts as well.
bool IsScriptBlank(QChar c)
{
    return IsAsciiBlank(c) || c == u'\v';
}

// Strings are read with JavaScript's escapes; one never spans lines.
constexpr ScriptStringRules kStrings{ScriptStringRules::BreaksEnd::Either, ScriptStringRules::Escapes::Hex};

bool NamesVideo(QStringView key)
{
    return key.contains(u"video", Qt::CaseInsensitive) || key.contains(u"vedio", Qt::CaseInsensitive);
}

void AppendBounded(QStringList& list, const QString& value, qsizetype bound)
{
    if (list.size() < bound)
        list.append(value);
}

// The order must match kFields in FieldOf, since these values index Frame::fields.
enum Field { kName, kImage, kUrl, kPvs, kNames, kImageUrl, kFieldCount };

int FieldOf(QStringView key)
{
    static constexpr std::array<std::u16string_view, kFieldCount> kFields{u"name", u"image", u"url", u"pvs", u"names",
                                                                          u"imageUrl"};
    for (std::size_t i = 0; i < kFields.size(); ++i) {
        if (key == QStringView(kFields[i]))
            return int(i);
    }
    return -1;
}

// Handles one text with its own stack and pending key, but writes to an ItemData that it does not
// own and that must outlive it.
class DataReader final {
public:
    DataReader(ItemData& data, int level, bool inContext) : data_(data), level_(level), inContext_(inContext) {}

    void read(QStringView text);

private:
    // A container still open. Its key is empty for an element of an array; fields holds the first
    // non-empty string of each known key of an object, strings the kept items of an array.
    struct Frame {
        bool object = false;
        bool keepStrings = false;
        QString key;
        QStringList strings;
        std::array<QString, kFieldCount> fields;
        // The nearest open object and array below this one on the stack (this one not counted);
        // -1 for none. A closing bracket finds what it closes through them at once.
        qsizetype outerObject = -1;
        qsizetype outerArray = -1;
    };

    void open(bool object);
    void close(bool object);
    void finish(Frame& frame);
    void stringValue(const QString& value);
    void key(const QString& name, qsizetype after);
    void lookUpDescription(const QString& name, qsizetype after);
    void finishOffer(const Frame& frame, const Frame* parent);
    void offerString(const QString& value, const Frame* top);
    const Frame* frameAt(qsizetype fromTop) const
    {
        return fromTop < stack_.size() ? &stack_[stack_.size() - 1 - fromTop] : nullptr;
    }

    ItemData& data_;
    // 0 for the script itself, 1 for JSON packed in one of its strings; only level 0 unpacks.
    int level_;
    bool inContext_;  // after "window.context =": the offer's fields count
    QStringView text_;
    QList<Frame> stack_;
    qsizetype overflow_ = 0;  // containers opened beyond the depth that is followed
    QString pendingKey_;
};

// Beyond the depth bound a container is only counted, so that its closing bracket does not close
// one that is followed.
void DataReader::open(bool object)
{
    if (stack_.size() >= kMaxDepth) {
        ++overflow_;
        pendingKey_.clear();
        return;
    }
    Frame frame;
    frame.object = object;
    const Frame* parent = frameAt(0);
    // With an object at 0 and an array at 1 on the stack, a new object gets outerObject 0 and
    // outerArray 1.
    if (parent) {
        const qsizetype parentAt = stack_.size() - 1;
        frame.outerObject = parent->object ? parentAt : parent->outerObject;
        frame.outerArray = parent->object ? parent->outerArray : parentAt;
    }
    if (!parent || parent->object)
        frame.key = pendingKey_;
    // Decided at opening, so an array opened before "window.context =" keeps no strings for the
    // offer's own keys.
    if (!object) {
        frame.keepStrings = frame.key == u"images" || frame.key == u"auctionImages"
            || (parent && parent->object && parent->key == u"propertyPics" && !frame.key.isEmpty())
            || (inContext_ && (frame.key == u"offerImgList" || frame.key == u"mainImage" || frame.key == u"videoUrls"));
    }
    pendingKey_.clear();
    stack_.append(std::move(frame));
}

void DataReader::close(bool object)
{
    pendingKey_.clear();
    if (overflow_ > 0) {
        --overflow_;
        return;
    }
    // A bracket of the other kind closes what stands between; one that nothing opened is text.
    if (stack_.isEmpty())
        return;
    const Frame& top = stack_.last();
    // In "{a:[1}" the "}" meets an array on top, so outerObject points to the object at 0 and both
    // are closed.
    const qsizetype at = top.object == object ? stack_.size() - 1 : object ? top.outerObject : top.outerArray;
    if (at < 0)
        return;
    // Each frame leaves the stack before finish() sees it, so that frameAt(0) is its parent there.
    while (stack_.size() > at) {
        Frame frame = stack_.takeLast();
        finish(frame);
    }
}

// Called by finish() for containers that close once the context has begun. The frame is off the
// stack, so frameAt(1) and frameAt(2) are its second and third ancestors.
void DataReader::finishOffer(const Frame& frame, const Frame* parent)
{
    ItemData::Offer& offer = data_.offer;
    if (frame.object) {
        // A value of a sale property: "skuProps":[{"prop":"颜色","value":[{"name":…,"imageUrl":…}]}].
        const Frame* prop = frameAt(1);
        const Frame* props = frameAt(2);
        if (parent && !parent->object && parent->key == u"value" && prop && prop->object && props && !props->object
            && props->key == u"skuProps" && !frame.fields[kImageUrl].isEmpty() && offer.colours.size() < kMaxColours)
            offer.colours.append({frame.fields[kName].trimmed(), frame.fields[kImageUrl]});
        return;
    }
    if (frame.strings.isEmpty())
        return;
    // For both picture lists the first that is not empty wins; videos from several arrays add up
    // to their bound.
    if (frame.key == u"offerImgList") {
        if (offer.images.isEmpty())
            offer.images = frame.strings;
    } else if (frame.key == u"mainImage") {
        if (offer.mainImages.isEmpty())
            offer.mainImages = frame.strings;
    } else if (frame.key == u"videoUrls") {
        for (const QString& each : frame.strings) {
            if (PathEndsWith(each, u".mp4"))
                AppendBounded(offer.videos, each, kMaxCandidates);
        }
    }
}

void DataReader::finish(Frame& frame)
{
    const Frame* parent = frameAt(0);
    if (inContext_)
        finishOffer(frame, parent);
    if (frame.object) {
        // The path is "props":[{"values":[{"name":…,"image":…}]}]; an entry without an image adds
        // no colour.
        if (parent && !parent->object && parent->key == u"values") {
            const Frame* prop = frameAt(1);
            const Frame* props = frameAt(2);
            if (prop && prop->object && props && !props->object && props->key == u"props" && !frame.fields[kImage].isEmpty()
                && data_.skuColours.size() < kMaxColours)
                data_.skuColours.append({frame.fields[kName].trimmed(), frame.fields[kImage]});
        }
        if (parent && !parent->object && parent->key == u"skuList") {
            // With pvs "1:2;3:4" and names "Red Large", 1:2 becomes Red and 3:4 becomes Large. A
            // single pair takes the whole name, so "Navy Blue" stays together; if the counts
            // differ otherwise, nothing is added.
            const QStringList pvs = frame.fields[kPvs].split(u';', Qt::SkipEmptyParts);
            const QString names = frame.fields[kNames].trimmed();
            const QStringList words = names.split(u' ', Qt::SkipEmptyParts);
            if (pvs.size() == 1 && !names.isEmpty())
                data_.valueNames.insert(pvs[0].trimmed(), names);
            else if (pvs.size() == words.size())
                for (qsizetype i = 0; i < pvs.size() && data_.valueNames.size() < kMaxColours; ++i)
                    data_.valueNames.insert(pvs[i].trimmed(), words[i]);
        }
        const QString& url = frame.fields[kUrl];
        if (!url.isEmpty() && PathEndsWith(url, u".mp4")) {
            if (parent && !parent->object && parent->key == u"videos")
                AppendBounded(data_.listedVideos, url, kMaxCandidates);
            if (frame.key == u"videoDetail")
                AppendBounded(data_.detailVideos, url, kMaxCandidates);
        }
        // Arrays inside close before their object, so the first propertyPics has handed over its
        // lists by now; the flag keeps those of later ones out.
        if (frame.key == u"propertyPics")
            data_.propertyPicsRead = true;
        return;
    }
    if (frame.strings.isEmpty())
        return;
    // "images" needs a parent named "item" or "headImageVO", while "auctionImages" counts
    // anywhere; each keeps its first non-empty list.
    if (frame.key == u"images" && parent && parent->object && (parent->key == u"item" || parent->key == u"headImageVO")
        && data_.images.isEmpty())
        data_.images = frame.strings;
    else if (frame.key == u"auctionImages" && data_.auctionImages.isEmpty())
        data_.auctionImages = frame.strings;
    if (parent && parent->object && parent->key == u"propertyPics" && !data_.propertyPicsRead) {
        if (frame.key == u"default") {
            if (data_.defaultPictures.isEmpty())
                data_.defaultPictures = frame.strings;
        } else if (data_.propertyPictures.size() < kMaxColours) {
            data_.propertyPictures.append({frame.key, frame.strings});
        }
    }
}

// Goes by pendingKey_, so it must run before stringValue clears the key. Subject, detail address
// and main image keep the first value accepted.
void DataReader::offerString(const QString& value, const Frame* top)
{
    ItemData::Offer& offer = data_.offer;
    if (pendingKey_ == u"subject") {
        if (offer.subject.isEmpty())
            offer.subject = value.simplified();
    } else if (pendingKey_ == u"detailUrl") {
        if (offer.detailUrl.isEmpty() && HostStart(value.trimmed()) >= 0)
            offer.detailUrl = value.trimmed();
    } else if (pendingKey_ == u"mainImage") {
        // A single string serves as a list of one; a mainImage array that closes later is then
        // ignored.
        if (offer.mainImages.isEmpty() && HostStart(value.trimmed()) >= 0)
            offer.mainImages.append(value);
    } else if (top && top->object && PathEndsWith(value, u".mp4")
               && ((top->key == u"video" && pendingKey_ == u"videoUrl") || top->key == u"videoUrls")) {
        AppendBounded(offer.videos, value, kMaxCandidates);
    }
}

// Offers one string to each collector while its key still waits, then drops the key, and only then
// looks inside the string for packed data.
void DataReader::stringValue(const QString& value)
{
    if (inContext_ && overflow_ == 0)
        offerString(value, stack_.isEmpty() ? nullptr : &stack_.last());
    // On overflow the string belongs to a container that is not followed, so the top frame must
    // not take it.
    if (Frame* top = stack_.isEmpty() ? nullptr : &stack_.last(); top && overflow_ == 0) {
        if (!top->object) {
            if (top->keepStrings && top->strings.size() < kMaxStrings)
                top->strings.append(value);
        } else if (!pendingKey_.isEmpty()) {
            const int field = FieldOf(pendingKey_);
            if (field >= 0 && top->fields[field].isEmpty())
                top->fields[field] = value;
        }
    }
    // Needs just the key, not the stack, so it also works beyond the depth bound.
    if (!pendingKey_.isEmpty() && NamesVideo(pendingKey_) && PathEndsWith(value, u".mp4") && HostStart(value.trimmed()) >= 0)
        AppendBounded(data_.namedVideos, value, kMaxCandidates);
    pendingKey_.clear();
    // Packed data: a string that holds JSON, as JSON.parse reads it.
    if (level_ == 0 && value.size() >= 2) {
        const QStringView inside = QStringView(value).trimmed();
        if (!inside.isEmpty() && (inside.front() == u'{' || inside.front() == u'[') && inside.contains(u':')) {
            // The new reader starts with an empty stack, so containers around the string do not
            // count as parents. The context carries inwards, but one that begins inside does not
            // come back out.
            DataReader packed(data_, level_ + 1, inContext_);
            packed.read(inside);
        }
    }
}

// Looks ahead without moving read(), which goes on right after the colon and meets the same
// strings again. The last string that passes HostStart wins: if both pass in a ? "X" : "Y", Y is
// taken.
void DataReader::lookUpDescription(const QString& name, qsizetype after)
{
    QString& target = name == u"httpsDescUrl" ? data_.httpsDescUrl : data_.descUrl;
    // A target already found costs no lookup; one left empty may be tried again at a later key
    // until the shared count runs out.
    if (!target.isEmpty() || ++data_.descriptionLookups > kMaxDescriptionLookups)
        return;
    // The expression runs to a "," ";" "}" "]" or the end of its line outside its brackets.
    const qsizetype end = std::min(text_.size(), after + kDescriptionExpressionLength);
    int brackets = 0;
    QString value;
    QString last;
    for (qsizetype i = after; i < end;) {
        const QChar c = text_[i];
        if (c == u'"' || c == u'\'') {
            const qsizetype next = ReadScriptString(text_, i, value, kStrings);
            if (next < 0)
                break;
            if (HostStart(value.trimmed()) >= 0)
                last = value.trimmed();
            i = next;
            continue;
        }
        if (c == u'(' || c == u'[' || c == u'{') {
            ++brackets;
        } else if (c == u')' || c == u']' || c == u'}') {
            // A bracket that closes more than was opened belongs to the container around the
            // expression.
            if (--brackets < 0)
                break;
        } else if ((c == u',' || c == u';') && brackets == 0) {
            break;
        } else if (c == u'\n' || c == u'\r') {
            // A line break ends the reading even inside brackets.
            break;
        }
        ++i;
    }
    target = last;
}

void DataReader::key(const QString& name, qsizetype after)
{
    pendingKey_ = name;
    if (name == u"descUrl" || name == u"httpsDescUrl")
        lookUpDescription(name, after);
}

void DataReader::read(QStringView text)
{
    text_ = text;
    const qsizetype n = text.size();
    // Where a quote of each kind was found to open no string on its line: the quotes of that kind
    // before this position open none either.
    qsizetype noSingleUntil = -1;
    qsizetype noDoubleUntil = -1;
    QString value;
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        if (IsScriptBlank(c)) {
            ++i;
            continue;
        }
        if (c == u'"' || c == u'\'') {
            // Each kind has its own mark, since a quote of one kind can stand inside a string of
            // the other.
            qsizetype& noneUntil = c == u'"' ? noDoubleUntil : noSingleUntil;
            const qsizetype next = i < noneUntil ? -1 : ReadScriptString(text, i, value, kStrings);
            if (next < 0) {
                if (i >= noneUntil) {
                    // Marking up to the line's end spares a fresh scan for each further quote of
                    // this kind.
                    qsizetype lineEnd = i + 1;
                    while (lineEnd < n && text[lineEnd] != u'\n' && text[lineEnd] != u'\r')
                        ++lineEnd;
                    noneUntil = lineEnd;
                }
                pendingKey_.clear();
                ++i;
                continue;
            }
            qsizetype j = next;
            while (j < n && IsScriptBlank(text[j]))
                ++j;
            if (j < n && text[j] == u':') {
                key(value, j + 1);
                i = j + 1;
            } else {
                stringValue(value);
                i = next;
            }
            continue;
        }
        if (IsScriptNameCharacter(c)) {
            const qsizetype start = i;
            while (i < n && IsScriptNameCharacter(text[i]))
                ++i;
            qsizetype j = i;
            while (j < n && IsScriptBlank(text[j]))
                ++j;
            const QStringView name = text.sliced(start, i - start);
            // A double colon makes no key.
            if (j < n && text[j] == u':' && (j + 1 >= n || text[j + 1] != u':')) {
                key(name.toString(), j + 1);
                i = j + 1;
            } else {
                // "window.context =" begins a 1688 offer's data.
                if (name == u"context" && start >= 7 && text.sliced(start - 7, 7) == u"window." && j < n && text[j] == u'='
                    && (j + 1 >= n || text[j + 1] != u'='))
                    inContext_ = true;
                // A bare word such as true or null is a value itself, so the next string must not
                // inherit the key.
                pendingKey_.clear();
            }
            continue;
        }
        // Comments leave pendingKey_ alone, so a value may follow one. A "//" in a string that was
        // read does not get here, as the string is passed over whole.
        if (c == u'/' && i + 1 < n && text[i + 1] == u'/') {
            while (i < n && text[i] != u'\n')
                ++i;
            continue;
        }
        if (c == u'/' && i + 1 < n && text[i + 1] == u'*') {
            const qsizetype close = text.indexOf(u"*/", i + 2);
            i = close < 0 ? n : close + 2;
            continue;
        }
        // An opening bracket uses up the pending key; other characters, such as "," or "(", drop
        // it.
        if (c == u'{' || c == u'[')
            open(c == u'{');
        else if (c == u'}' || c == u']')
            close(c == u'}');
        else
            pendingKey_.clear();
        ++i;
    }
    // Data that breaks off counts as far as it goes.
    overflow_ = 0;
    // Innermost first, so that each frame still finds its parents on the stack.
    while (!stack_.isEmpty()) {
        Frame frame = stack_.takeLast();
        finish(frame);
    }
}

} // namespace

// Results add to what data already holds, so where the first value wins, that of an earlier call
// stays. The context does not carry over from call to call.
void ReadItemData(QStringView script, ItemData& data)
{
    DataReader reader(data, 0, false);
    reader.read(script);
}
