// The peer of the large-picture benchmark: giflib decoding a GIF file in a
// process of its own, every pixel read into memory.
#include <gif_lib.h>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  int error = 0;
  GifFileType* gif = DGifOpenFileName(argv[1], &error);
  if (gif == nullptr) return 1;
  int result = DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0 ? 0 : 1;
  DGifCloseFile(gif, &error);
  return result;
}
