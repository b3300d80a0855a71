// The drawing layer in one include, and where each part lives:
//
//   renderer.h      Renderer: draws the engine's scenes each frame; post-render hooks,
//                   overlays, screenshots, the letterboxed world area
//   camera.h        Camera (orthographic, rotation, background, filters) and View maths
//   sprite.h        Sprite: an image (SpriteImage) or a shape; tint, blend, flip, gray
//   shapes.h        circles, rings, arcs, rounded rectangles, floor tiles, glows,
//                   lines, polygons; their cached tessellation
//   sorting_layers.h  named sorting layers; Renderable (renderable.h) holds the keys
//   text_mesh.h     TextMesh: text in the world
//   canvas.h        Canvas and RectTransform: the screen-space UI and its layout
//   ui_graphics.h   UIImage, UIText, UIGroup; UI hit tests
//   font.h          Font, Script, FontLibrary: fontconfig lookup and fallback
//   text_layout.h   layoutText, TextStyle, rich_text.h (tags), text_cache.h
//   particles.h     ParticleSystem
//   filters.h       blur, bloom, grayscale between render targets
//   texture.h       Texture (PNG or made by code), RenderTarget; image.h for pixels
//   file_browser.h  the in-game open/save dialog
#pragma once

#include "platform/render/camera.h"
#include "platform/render/canvas.h"
#include "platform/render/file_browser.h"
#include "platform/render/filters.h"
#include "platform/render/font.h"
#include "platform/render/particles.h"
#include "platform/render/renderer.h"
#include "platform/render/rich_text.h"
#include "platform/render/shapes.h"
#include "platform/render/sorting_layers.h"
#include "platform/render/sprite.h"
#include "platform/render/text_layout.h"
#include "platform/render/text_mesh.h"
#include "platform/render/texture.h"
#include "platform/render/ui_graphics.h"
