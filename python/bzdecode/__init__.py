"""bzdecode: reads PDF417 barcodes from pictures.

bzdecode.read(picture) reads every symbol of a numpy array, a PIL image or
a picture file with the reader engine; bzdecode.load_bmp(path) and
bzdecode.decode(picture) are the five-function decoder's loader and
decode, exactly as a C host calls them; bzdecode.merge(symbols) joins the
segments of Macro PDF417 files. bzdecode.Error carries the
library's result code; bzdecode.TimedOut, one of them, says that a read's
time budget ran out.
"""

from ._core import __version__
from ._calls import decode, load_bmp, read
from ._errors import Error, TimedOut
from ._merge import merge
from ._pictures import to_grey
from ._symbols import Eci, Macro, MergedFile, Symbol

__all__ = ["Eci", "Error", "Macro", "MergedFile", "Symbol", "TimedOut", "decode", "load_bmp",
           "merge", "read", "to_grey", "__version__"]
