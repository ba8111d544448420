#pragma once
// The favourites of a section: per catalogue level the favourite phrase numbers and their rating
// pairs, played together as the pseudo-level 991 and stored as one text per profile, learned
// language and section. These are the list rules; Main's Fav routines store and load them.

#include <span>
#include <vector>

#include "app/learning/Records.h"

namespace mirvella::learning {

inline constexpr int kFavAdd = 1; // FavUpdateList's act for adding; any other act removes

// Adds (isAdd) or removes one phrase of a level's favourites, keeping `pairs` parallel to
// `phrases`: a new favourite is appended with `pair`. Returns whether the lists changed; adding a
// favourite twice or removing one that is not there changes nothing.
bool UpdateFavourite(std::vector<int>& phrases, std::vector<RatingPair>& pairs, int phrase,
    bool isAdd, RatingPair pair);

// Every rating pair of every level's favourites, in level order.
std::vector<RatingPair> AllFavouritePairs(std::span<const std::vector<RatingPair>> favStates);

// The number of favourites over all levels.
int FavouritesCount(std::span<const std::vector<int>> favLevels);

} // namespace mirvella::learning
