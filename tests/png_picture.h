// A PNG a test made, read back to look at: its pixels row by row from the top.
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/backend/sdl/ImageDecode.h"

struct PngPicture {
    int width = 0, height = 0;
    std::vector<std::array<uint8_t, 4>> rgba;

    explicit PngPicture(const std::string& file) {
        std::string problem;
        SDL_Surface* s = hd::decodePngFileRgba(file, problem);
        if (!s) {
            ADD_FAILURE() << file << ": " << problem;
            return;
        }
        width = s->w;
        height = s->h;
        for (int y = 0; y < s->h; ++y) {
            const auto* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
            for (int x = 0; x < s->w; ++x) rgba.push_back({row[4 * x], row[4 * x + 1], row[4 * x + 2], row[4 * x + 3]});
        }
        SDL_FreeSurface(s);
    }
    // The colour at a pixel, without its alpha.
    std::array<uint8_t, 3> at(int x, int y) const {
        const auto& p = rgba[static_cast<std::size_t>(y) * width + x];
        return {p[0], p[1], p[2]};
    }
};
