"""Pictures as the libraries take them: 2-D C-contiguous uint8 grey arrays.

Colour becomes grey as the library's BMP loader makes it: the mean of
blue, green and red, truncated. Alpha is laid over a white ground first,
each channel rounded to the nearest level, as the picture would show on
white paper.
"""

import sys

import numpy as np

_INT32_MAX = 2**31 - 1
# PIL modes whose samples are not 8-bit: squeezing them into 0 ... 255
# needs a choice (clip or scale) that only the caller can make.
_WIDE_MODES = ("I", "F")


def _grey_from_colour(colour):
    """Grey of an H x W x 3 (RGB) or H x W x 4 (RGBA) uint8 array."""
    channels = colour[..., :3].astype(np.uint32)
    if colour.shape[2] == 4:
        alpha = colour[..., 3:4].astype(np.uint32)
        channels = (channels * alpha + 255 * (255 - alpha) + 127) // 255
    return (channels.sum(axis=2) // 3).astype(np.uint8)


def _array_of_pil(image):
    """The pixels of a PIL image as grey, RGB or RGBA uint8 array."""
    mode = image.mode
    if mode in _WIDE_MODES or mode.startswith("I;"):
        raise TypeError(f"PIL image of mode {mode!r} has samples wider than 8 bits: "
                        "convert it to 'L' the way that suits it first, or give read() "
                        "the file's path (it scales 16-bit samples as the tool does)")
    if mode not in ("L", "RGB", "RGBA"):
        # Palette, 1-bit, LA, CMYK and the rest: PIL's own conversion to
        # RGBA keeps every colour and any transparency.
        image = image.convert("RGBA")
    return np.asarray(image)


def _is_pil_image(picture):
    # A PIL image exists only when PIL was imported, so PIL is not
    # imported here just to ask.
    image_module = sys.modules.get("PIL.Image")
    return image_module is not None and isinstance(picture, image_module.Image)


def to_grey(picture):
    """The grey picture the libraries see for ``picture``.

    ``picture`` is a numpy uint8 array, H x W (grey), H x W x 1, H x W x 3
    (RGB) or H x W x 4 (RGBA), or a PIL image. Returns a C-contiguous
    H x W uint8 array (``picture`` itself when it already is one; it is
    never changed). Raises TypeError for another type or dtype and
    ValueError for another shape or a side longer than 2**31 - 1 pixels.
    """
    if _is_pil_image(picture):
        picture = _array_of_pil(picture)
    if not isinstance(picture, np.ndarray):
        raise TypeError("a picture is a numpy array or a PIL image, "
                        f"not {type(picture).__name__}")
    if picture.dtype != np.uint8:
        raise TypeError(f"a picture's pixels are uint8 (0 black, 255 white), not {picture.dtype}")
    if picture.ndim == 3 and picture.shape[2] == 1:
        picture = picture[:, :, 0]
    elif picture.ndim == 3 and picture.shape[2] in (3, 4):
        picture = _grey_from_colour(picture)
    elif picture.ndim != 2:
        raise ValueError("a picture is H x W grey, or H x W x 3 (RGB) or H x W x 4 (RGBA), "
                         f"not of shape {picture.shape}")
    if max(picture.shape) > _INT32_MAX:
        raise ValueError(f"a picture of shape {picture.shape} is too large")
    # Row padding and reversed or strided views: the libraries read packed rows.
    return np.ascontiguousarray(picture)
