#pragma once

#include "paths.h"

#include <QString>

namespace vantor {

class FileListView;
class RandomSource;
class Shell;

// The maker's web site, opened on about one start in a hundred. This build
// has no public site, so it names a reserved documentation domain.
inline constexpr char WebSiteAddress[] = "https://www.vantor.example/";
// The product title, from which the application title is made.
inline constexpr char ProductTitle[] = "Vantor";

// True when some entry's text equals the text exactly.
bool ListContains(const FileListView &list, const QString &text);
// Cuts a title at word ends until it has at most 40 characters.
QString CutAppTitle(QString title);
// Makes the product title, cut to at most 40 characters, the application title.
void SetAppTitle();
// Draws 1..100 from a clock-seeded source and opens the web site on a 7.
void VisitWebSiteAtRandom(RandomSource &random, Shell &shell);

} // namespace vantor
