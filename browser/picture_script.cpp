/*
 * Builds JavaScript expressions that read the pictures of a page, and turns the JSON they return
 * into C++ values. The script pieces are not complete by themselves: kCommon goes in front of
 * kPictures or kWaiting inside a function wrapper. PictureReadingScript nests both finished
 * expressions in a larger one, so one evaluation gives the whole reading, and ParsePictureReading
 * takes it apart again with the help of ParsePictureList. The kind numbers, key names and order of
 * entries must stay the same on both sides.
 */
#include "picture_script.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Runs in the program's own script world: it sees the document, never the page's own variables.
// Every value the page gives is only read; nothing of it is run. What both scripts share: how an
// address is judged and resolved, and what a placeholder and a lazy-loading address are.
const char kCommon[] = R"JS(
  var web = function (address) { return /^https?:\/\//i.test(address); };
  var resolve = function (value) {
    try { return new URL(value, document.baseURI).href; } catch (e) { return ''; }
  };
  // At most one pixel wide and high once loaded: a stand-in for the picture still to come.
  var tiny = function (img) {
    return img.complete && img.naturalWidth > 0 && img.naturalWidth <= 1 && img.naturalHeight <= 1;
  };
  // No address of its own, a data: address or a stand-in: the element waits for its picture.
  var placeholder = function (img) {
    var src = (img.getAttribute('src') || '').trim();
    return !src || /^data:/i.test(src) || tiny(img);
  };
  var lazyNames = ['data-src', 'data-original', 'data-ks-lazyload', 'data-lazy-src', 'data-lazyload'];
  // The first lazy-loading attribute's web address, resolved; empty when there is none.
  var lazyAddress = function (img) {
    for (var k = 0; k < lazyNames.length; ++k) {
      var value = (img.getAttribute(lazyNames[k]) || '').trim();
      if (value && web(resolve(value))) return resolve(value);
    }
    return '';
  };
)JS";

// Gives a JSON list of [name, address, policies] and relies on the wrapper's parameters lazy and
// backgrounds. In largest, "a.jpg 480w, b.jpg 1200w" gives b.jpg; in "a.jpg, b.jpg 2x" the first
// has no descriptor and counts as density 1, so b.jpg wins again. One width candidate outranks all
// densities, and on a tie the first stays. Commas inside parentheses do not end a descriptor. A
// background value can hold several url(...) layers, so the pattern is run until it finds no more;
// these entries carry the page's policies alone.
const char kPictures[] = R"JS(
  // The largest candidate of a srcset: by width where candidates give widths, else by density.
  var largest = function (srcset) {
    var best = { w: -1, x: -1, wAddress: '', xAddress: '' };
    var i = 0, n = srcset.length;
    while (i < n) {
      while (i < n && /[\s,]/.test(srcset.charAt(i))) ++i;
      var start = i;
      while (i < n && !/\s/.test(srcset.charAt(i))) ++i;
      var address = srcset.slice(start, i), descriptor = '';
      if (/,$/.test(address)) {
        address = address.replace(/,+$/, '');
      } else {
        var from = i, depth = 0;
        while (i < n && (depth > 0 || srcset.charAt(i) !== ',')) {
          if (srcset.charAt(i) === '(') ++depth;
          if (srcset.charAt(i) === ')' && depth > 0) --depth;
          ++i;
        }
        descriptor = srcset.slice(from, i).trim();
      }
      if (!address) continue;
      var m = /^(\d+(?:\.\d+)?|\.\d+)([wx])$/i.exec(descriptor);
      if (m && m[2].toLowerCase() === 'w') {
        if (parseFloat(m[1]) > best.w) { best.w = parseFloat(m[1]); best.wAddress = address; }
      } else {
        var density = m ? parseFloat(m[1]) : 1;
        if (density > best.x) { best.x = density; best.xAddress = address; }
      }
    }
    return best.wAddress || best.xAddress;
  };
  // The referrer policies that bind a picture's request: the document's <meta name="referrer">
  // and the element's own referrerpolicy, and no-referrer for rel="noreferrer".
  var pagePolicies = [];
  Array.prototype.forEach.call(document.getElementsByTagName('meta'), function (meta) {
    var name = (meta.getAttribute('name') || '').trim().toLowerCase();
    var content = meta.getAttribute('content');
    if (name === 'referrer' && content) pagePolicies.push(String(content));
  });
  var policiesOf = function (element) {
    var policies = pagePolicies.slice();
    var own = element.getAttribute('referrerpolicy');
    if (own) policies.push(String(own));
    if (/(^|\s)noreferrer(\s|$)/i.test(element.getAttribute('rel') || '')) policies.push('no-referrer');
    return policies;
  };
  // The largest candidate of the srcset, whichever one the browser chose to show; else the
  // address shown; else, for an element that waits for its picture, its lazy-loading address.
  var realAddress = function (img) {
    var candidate = largest(img.getAttribute('srcset') || '');
    if (candidate && web(resolve(candidate))) return resolve(candidate);
    var shown = img.currentSrc || '';
    if (web(shown) && !tiny(img)) return shown;
    if (placeholder(img) && lazyAddress(img)) return lazyAddress(img);
    return (img.getAttribute('src') || '').trim() ? img.src : '';
  };
  var list = [];
  Array.prototype.forEach.call(document.images, function (img) {
    if (!lazy) {
      list.push([String(img.name), String(img.src), policiesOf(img)]);
      return;
    }
    var address = realAddress(img);
    if (web(address)) list.push([String(img.name), address, policiesOf(img)]);
  });
  if (backgrounds) {
    // url(...) of a computed value: quoted with backslash escapes, or bare.
    var pattern = /url\(\s*(?:"((?:[^"\\]|\\[\s\S])*)"|'((?:[^'\\]|\\[\s\S])*)'|([^)\s]*))\s*\)/g;
    var unescape = function (text) {
      return text.replace(/\\([0-9a-fA-F]{1,6})\s?|\\([\s\S])/g, function (all, hex, other) {
        return hex ? String.fromCodePoint(parseInt(hex, 16) || 0xFFFD) : other;
      });
    };
    Array.prototype.forEach.call(document.querySelectorAll('*'), function (element) {
      var value = getComputedStyle(element).backgroundImage;
      if (!value || value === 'none') return;
      var match;
      pattern.lastIndex = 0;
      while ((match = pattern.exec(value)) !== null) {
        var raw = match[1] !== undefined ? match[1] : match[2] !== undefined ? match[2] : match[3];
        var address = resolve(unescape(raw || ''));
        if (raw && web(address)) list.push(['', address, pagePolicies]);
      }
    });
  }
  return JSON.stringify(list);
)JS";

// The comparison with currentSrc matters for a picture that is itself one pixel in size: once its
// lazy-loading address is loaded it still looks like a placeholder, and without the test it would
// be counted as waiting for good.
const char kWaiting[] = R"JS(
  var count = 0;
  Array.prototype.forEach.call(document.images, function (img) {
    var address = lazyAddress(img);
    if (address && placeholder(img) && img.currentSrc !== address) ++count;
  });
  return count;
)JS";

} // namespace

// Without lazyAddresses the script lists every picture element, even one with an empty address, so
// the list matches the element count; with it, elements without a web address drop out.
QString PictureScript(const ImageQuery& query)
{
    const auto flag = [](bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); };
    // The call to arg belongs to the last literal alone, so the script bodies are not searched for
    // place markers. A query with lazyAddresses only ends in "})(true, false)", in the order of
    // the wrapper's parameters.
    return QStringLiteral("(function (lazy, backgrounds) {") + QString::fromUtf8(kCommon) + QString::fromUtf8(kPictures)
        + QStringLiteral("})(%1, %2)").arg(flag(query.lazyAddresses), flag(query.backgrounds));
}

// The expression gives a plain number, not JSON text, so it can stand as a value inside the object
// of PictureReadingScript.
QString WaitingLazyPicturesScript()
{
    return QStringLiteral("(function () {") + QString::fromUtf8(kCommon) + QString::fromUtf8(kWaiting)
        + QStringLiteral("})()");
}

// Text that is not a JSON array gives an empty list, and a missing entry becomes an empty string
// or an empty policy list, as Qt's JSON classes return empty values instead of failing.
QList<ImageElement> ParsePictureList(const QString& json)
{
    QList<ImageElement> elements;
    const QJsonArray list = QJsonDocument::fromJson(json.toUtf8()).array();
    elements.reserve(list.size());
    for (const auto& item : list) {
        // Holds three entries despite its name: the name, the address and the list of policies.
        const QJsonArray pair = item.toArray();
        QStringList policies;
        for (const auto& policy : pair.at(2).toArray())
            policies.append(policy.toString());
        elements.append(ImageElement{pair.at(0).toString(), pair.at(1).toString(), policies});
    }
    return elements;
}

QString PictureReadingScript(const ImageQuery& query)
{
    // PictureScript already returns JSON text, so the list is encoded twice and an empty one
    // arrives as the string "[]". Both insertions go through one arg call, which does not search
    // the inserted scripts for further markers. The kind is settled first, so the picture scripts
    // run only in an HTML document.
    return QStringLiteral("(function () { var d = document; if (!d || !d.documentElement) return JSON.stringify({kind: 0});"
                          " if (!(d instanceof HTMLDocument)) return JSON.stringify({kind: 2});"
                          " return JSON.stringify({kind: 1, count: d.images.length, pictures: %1, waiting: %2}); })()")
        .arg(PictureScript(query), WaitingLazyPicturesScript());
}

Browser::PictureReading ParsePictureReading(const QString& json)
{
    const QJsonObject object = QJsonDocument::fromJson(json.toUtf8()).object();
    Browser::PictureReading reading;
    // Set whatever the text holds: even an empty string gives answered with kind None. A caller
    // whose page gave no answer in time therefore has to report that itself and not come through
    // here.
    reading.answered = true;
    switch (object.value(QLatin1String("kind")).toInt()) {
    case 1: reading.kind = Browser::DocumentKind::Html; break;
    case 2: reading.kind = Browser::DocumentKind::Other; break;
    default: return reading;
    }
    // Kind 2 comes this far too, but its object has none of these keys, so the counts stay 0 and
    // the list empty.
    reading.imageCount = object.value(QLatin1String("count")).toInt();
    // Read as a string and parsed a second time, to undo the double encoding.
    reading.pictures = ParsePictureList(object.value(QLatin1String("pictures")).toString());
    reading.waiting = object.value(QLatin1String("waiting")).toInt();
    return reading;
}
