#pragma once

#include "browser.h"
#include "picture_source.h"

#include <QList>
#include <QString>
#include <QStringList>

// What a harvest reads from the page's pictures: the addresses it probes and the page they go out
// from.

// The harvest's address of a picture element: its name directly followed by its source; but when
// that joined text is no web address and the source alone is one (<img name="logo"
// src="http://h/a.jpg"> would give "logohttp://h/a.jpg"), the source.
QString HarvestAddress(const QString& name, const QString& src);

// The harvest's address of each picture (HarvestAddress), or that address's original when
// originals are asked for.
QStringList HarvestAddresses(const QList<ImageElement>& pictures, bool originals);

// The page of a harvest with the referrer policies that its pictures' elements name, each kept
// for the harvest's address of the picture.
PictureSource HarvestSource(const QString& page, const QList<ImageElement>& pictures, bool originals);

// How many of the listed addresses are originals that stand for a thumbnail of the page.
int OriginalsListed(const QList<ImageElement>& pictures, const QStringList& listed);
