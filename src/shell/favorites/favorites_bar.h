// The favourites bar: a strip of chips across the main window, one per favourite file, shown only
// while there is at least one. A click opens the file (or switches to its tab), a right click
// offers Remove from Favorites, Move Left, Move Right and Copy Path. Every change is stored in the
// settings member "favorite_files" and saved at once. The chips wrap onto further rows, so the
// strip grows; a change of its height asks the main window to lay itself out again.
//
// The strip is a canvas on window 1 whose number the runtime chooses; its font is the desktop's
// UI font where "Segoe UI" is not installed. GUI thread only.
#pragma once

#include <string>
#include <vector>

// Creates the hidden strip once (y: below the toolbar) and draws it.
void CreateFavoritesBar(int y);
void SetFavoritesBarPlacement(int y, int width);
// The strip's logical height while it shows favourites, else 0.
int GetFavoritesBarHeight();
void DrawFavoritesBar();
// The strip's gadget number, -1 while there is none.
int FavoritesBarGadget();

void AddFavoriteFile(const std::string& path);
// Out-of-range indices change nothing and answer 1; done answers 0.
int RemoveFavoriteAt(int index);
int MoveFavoriteLeft(int index);
int MoveFavoriteRight(int index);
int CopyFavoritePath(int index);
void OpenFavoriteAt(int index);
// Every event of the strip's canvas (mouse position in canvas coordinates).
void HandleFavoritesBarEvent(int eventType, int gadget, int x, int y);
int HitTestFavoritesBar(int x, int y);
void ShowFavoritesContextMenu(int index, int x, int y);
// The favourites as a JSON array of strings into the settings, which are then saved.
void StoreFavoriteFiles();
// Replaces the favourites (the settings' load), keeping the first of paths that name one file.
void ReplaceFavoriteFiles(std::vector<std::u16string> files);
void RequestMainWindowLayout();
void FreeFavoritesBar();
// The chip rectangles of the last layout (device pixels) and the hovered chip (-1 none).
const std::vector<struct ChipRect>& FavoriteChipRects();
int FavoritesHoverIndex();
// Fills the favourites slots of the main window, the commands and the JSON loader.
void RegisterFavoritesBar();
