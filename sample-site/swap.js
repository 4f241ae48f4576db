// Swaps the family photo for the evening one while the mouse is over it.
function swap(name, file) {
  document.images[name].src = "images/" + file;
}
var evening = new Image();
evening.src = "images/写真2.gif";
