// Joins the image operations to the pixel views: after this, the views'
// blits, fills and flips (and so buffer conversion and mip chains) do their
// work instead of leaving the pixels as they were.
#pragma once

void RegisterImageBlitter();
