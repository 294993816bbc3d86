#pragma once

#include <QString>

// The item's name in a page title: the title without the marketplace's suffixes after its last
// "-" (or "_", "|" and their full-width forms), such as "-淘宝网", "-tmall.com天猫",
// "-天猫Tmall.com", "-理想生活上天猫" or 1688's " - 阿里巴巴", as often as they stand there. A suffix is made only of
// the marketplaces' names (淘宝网, 淘宝, 天猫, tmall.com, taobao.com, 阿里巴巴, 1688.com, …, letters folded), blanks and
// punctuation. Blanks are collapsed and trimmed. "连衣裙-淘宝网" gives "连衣裙"; a title without
// such a suffix comes back as it stands.
QString ItemTitleOfPageTitle(const QString& pageTitle);
