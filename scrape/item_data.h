#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// What an item page's script data says about the item. The script is read as text, never run: a
// forgiving reader follows its quoted strings, names ("key": and key:) and brackets, and keeps the
// values of the shapes below. Addresses come as written (protocol-relative and renditions alike).
struct ItemData {
    // A colour of the skuBase data: "skuBase":{"props":[{"name":…,"values":[{"name":…,"image":…}]}]}.
    struct Colour {
        QString name;
        QString picture;
    };
    // One entry of propertyPics: its name (";1627207:28341;") and its pictures.
    struct PropertyEntry {
        QString key;
        QStringList pictures;
    };

    QStringList images;         // the first "images" array of an "item" or "headImageVO" object
    QStringList auctionImages;  // the first auctionImages array
    QStringList defaultPictures;                 // the first propertyPics object's "default" entry
    QList<PropertyEntry> propertyPictures;       // its other entries, in order
    QHash<QString, QString> valueNames;          // "1627207:28341" -> "黑色", from skuList's pvs and names
    QList<Colour> skuColours;                    // the skuBase values that have an image, in order

    // Main video candidates, each a string whose path ends with ".mp4", in order of trust: the
    // "url" of an object in a "videos" array, the "url" of a "videoDetail" object, the value of any
    // name holding "video" (or the misspelt "vedio"), letters folded.
    QStringList listedVideos;
    QStringList detailVideos;
    QStringList namedVideos;

    // The description's address: the value of descUrl or httpsDescUrl; for a script expression
    // such as "location.protocol==='http:' ? '//a/desc' : '//b/desc'" its last address (the https
    // branch).
    QString descUrl;
    QString httpsDescUrl;

    // A 1688 offer: what the script data assigned to window.context holds, wherever its components
    // nest it ("result":{"data":{"gallery":{"fields":{…}},"skuModel":{…},"description":{…}}}).
    struct Offer {
        QString subject;           // the first "subject"
        QStringList images;        // the first "offerImgList" array
        QStringList mainImages;    // the first "mainImage" array (or string)
        QList<Colour> colours;     // the values of "skuProps" that have an "imageUrl", named by their "name"
        QString detailUrl;         // the first "detailUrl" that is an address
        QStringList videos;        // the "videoUrl" of a "video" object, then the strings of "videoUrls"
    };
    Offer offer;

    bool propertyPicsRead = false;  // a propertyPics object was closed: later ones do not count
    int descriptionLookups = 0;     // description expressions read so far, a few at most per page
};

// Reads one script (the text of a <script> element, or any script or JSON text) into data: values
// found before stay, lists that are already filled are not replaced. A string value that holds
// JSON itself (JSON.parse('{…}')) is read as well, one level deep. The offer's fields count only
// after "window.context =" in the script. Runs in time linear in the text (a closing bracket finds
// the container it closes at once, however many others are open) and keeps a bounded number of
// values.
void ReadItemData(QStringView script, ItemData& data);
